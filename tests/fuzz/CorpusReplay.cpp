#include "tests/fuzz/FuzzTarget.h"

#include <juce_core/juce_core.h>

#include <iostream>

// Outside a fuzzing build a fuzz target links this instead of libFuzzer: it feeds every file of the
// given directories (or the given files) to the target once, so that the seed corpus and every
// input a fuzzer once found stay a regression test in the ordinary and sanitizer builds. A finding
// aborts inside the target, as it would under the fuzzer.
int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    juce::Array<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        if (path.isDirectory())
            inputs.addArray (path.findChildFiles (juce::File::findFiles, false));
        else
            inputs.add (path);
    }
    inputs.sort();

    int replayed = 0;
    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (!input.loadFileAsData (bytes))
        {
            std::cerr << "cannot read " << input.getFullPathName() << '\n';
            return 1;
        }
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
        ++replayed;
    }

    std::cout << "replayed " << replayed << " inputs\n";
    return replayed > 0 ? 0 : 1;
}
