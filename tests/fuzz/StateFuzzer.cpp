#include "processor/PluginProcessor.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cmath>
#include <cstdlib>

// Every input is a state blob that a host hands to the processor. Besides the sanitizers' own
// checks, each run verifies that the state stays sane: every parameter finite and in range, and a
// restored state saving back to a blob that restores to the very same bytes.
namespace
{
// Built once before the first input and kept to the end of the process: torn down by static
// destructors, JUCE's shutdown would race the singletons it relies on.
CorvaneAudioProcessor* processorUnderTest = nullptr;

void expectOrAbort (bool condition)
{
    if (!condition)
        std::abort();
}

void checkEveryParameterIsSane (CorvaneAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto value = processor.parameters.getRawParameterValue (ranged.paramID)->load();
        expectOrAbort (std::isfinite (value));
        expectOrAbort (value >= ranged.getNormalisableRange().start && value <= ranged.getNormalisableRange().end);
    }
}

juce::MemoryBlock stateOf (CorvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    processorUnderTest = new CorvaneAudioProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = *processorUnderTest;
    processor.setStateInformation (data, (int) size);
    checkEveryParameterIsSane (processor);

    const auto saved = stateOf (processor);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    expectOrAbort (stateOf (processor) == saved);
    return 0;
}
