#include "processor/PluginProcessor.h"
#include "tests/BufferChecks.h"
#include "tests/ProcessorTestSupport.h"

#include <gtest/gtest.h>

using testing_support::processInBlocks;
using testing_support::processRange;
using testing_support::setParameters;
using testing_support::testSignal;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int switchAt = 40 * blockSize; // every switch happens at this block boundary
constexpr int length = switchAt + 12 * blockSize;

using Settings = std::initializer_list<std::pair<const char*, float>>;

std::unique_ptr<CorvaneAudioProcessor> preparedProcessor (Settings settings, int preparedBlockSize = blockSize)
{
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    setParameters (*processor, settings);
    processor->prepareToPlay (sampleRate, preparedBlockSize);
    return processor;
}

// The input run to switchAt, one parameter set, and the rest run after it.
juce::AudioBuffer<float> processWithSwitch (CorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                            const char* id, float value)
{
    auto output = input;
    processRange (processor, output, 0, switchAt, blockSize);
    processor.setParameterRawValue (id, value);
    processRange (processor, output, switchAt, length - switchAt, blockSize);
    return output;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    auto peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            peak = juce::jmax (peak, std::abs (buffer.getSample (ch, i)));
    return peak;
}
} // namespace

// A quality change reaches the suppressor at the next block without re-preparing: from the switch on,
// the output is what a fresh Studio instance makes of the same input (cleared at the new frame size).
TEST (ProcessorTransitionsTest, QualityChangeRestartsTheSuppressorAtItsNewFrameSize)
{
    for (const auto to : {1.0f, 0.0f})
    {
        SCOPED_TRACE (to);
        const Settings common{{"width", 0.0f}, {"resonanceAmount", 0.7f}, {"harshnessAmount", 0.5f}};
        auto switched = preparedProcessor (common);
        switched->setParameterRawValue ("quality", 1.0f - to);
        switched->prepareToPlay (sampleRate, blockSize);
        auto fresh = preparedProcessor (common);
        fresh->setParameterRawValue ("quality", to);
        fresh->prepareToPlay (sampleRate, blockSize);

        const auto input = testSignal (2, length);
        const auto output = processWithSwitch (*switched, input, "quality", to);
        EXPECT_EQ (switched->getLatencySamples(), to > 0.5f ? 2048 : 1024);

        juce::AudioBuffer<float> tail (2, length - switchAt);
        for (int ch = 0; ch < 2; ++ch)
            tail.copyFrom (ch, 0, input, ch, switchAt, tail.getNumSamples());
        const auto freshOutput = processInBlocks (*fresh, tail, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tail.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, switchAt + i), freshOutput.getSample (ch, i)) << ch << " " << i;
    }
}

// While a latency is reported, bypass plays the (mono-duplicated) input delayed by exactly that
// latency; the chain keeps running, so leaving bypass continues exactly as if it had never been on.
TEST (ProcessorTransitionsTest, BypassWithLatencyIsTheDelayedInputAndResumesSeamlessly)
{
    struct Case
    {
        float quality;
        bool monoInput;
        float width;
    };
    for (const auto& c : {Case{0.0f, false, 0.8f}, Case{1.0f, false, 0.0f}, Case{0.0f, true, 0.5f}, Case{1.0f, true, 1.0f}})
    {
        SCOPED_TRACE (juce::String (c.quality) + (c.monoInput ? " mono" : " stereo") + " width " + juce::String (c.width));
        const Settings settings{{"quality", c.quality}, {"width", c.width}, {"resonanceAmount", 0.6f}};
        auto reference = preparedProcessor (settings);
        auto bypassed = std::make_unique<CorvaneAudioProcessor>();
        for (auto* p : {reference.get(), bypassed.get()})
        {
            if (c.monoInput)
            {
                juce::AudioProcessor::BusesLayout layout;
                layout.inputBuses.add (juce::AudioChannelSet::mono());
                layout.outputBuses.add (juce::AudioChannelSet::stereo());
                ASSERT_TRUE (p->setBusesLayout (layout));
            }
            setParameters (*p, settings);
            p->prepareToPlay (sampleRate, blockSize);
        }
        const auto latency = reference->getLatencySamples();
        ASSERT_EQ (latency, c.quality > 0.5f ? 2048 : 1024);

        const auto input = testSignal (2, length, 3); // channel 1 is junk the mono bus must ignore
        const auto referenceOutput = processInBlocks (*reference, input, blockSize);

        const auto bypassEnd = switchAt + 6 * blockSize;
        auto output = input;
        processRange (*bypassed, output, 0, switchAt, blockSize);
        bypassed->getBypassParameter()->setValueNotifyingHost (1.0f);
        processRange (*bypassed, output, switchAt, bypassEnd - switchAt, blockSize);
        EXPECT_EQ (bypassed->getLatencySamples(), latency);
        bypassed->getBypassParameter()->setValueNotifyingHost (0.0f);
        processRange (*bypassed, output, bypassEnd, length - bypassEnd, blockSize);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
            {
                const auto bypassing = i >= switchAt && i < bypassEnd;
                const auto expected = bypassing ? input.getSample (c.monoInput ? 0 : ch, i - latency) : referenceOutput.getSample (ch, i);
                ASSERT_EQ (output.getSample (ch, i), expected) << "ch " << ch << " sample " << i;
            }
    }
}

// The dry ring is fed whenever the suppressor runs, so the delta monitor switched on (or off)
// mid-stream plays at once exactly what it plays when it was on (or off) from the start.
TEST (ProcessorTransitionsTest, DeltaSwitchedMidStreamEqualsDeltaFromTheStart)
{
    for (const auto quality : {0.0f, 1.0f})
        for (const auto deltaAfter : {1.0f, 0.0f})
        {
            SCOPED_TRACE (juce::String (quality) + " delta " + juce::String (deltaAfter));
            // Width 0: the widener passes the block, so what reaches the output is the monitor itself.
            const Settings settings{{"quality", quality}, {"width", 0.0f}, {"resonanceAmount", 0.8f}, {"harshnessAmount", 0.8f}};
            auto fromStart = preparedProcessor (settings);
            fromStart->setParameterRawValue ("resonanceDeltaMonitor", deltaAfter);
            auto switched = preparedProcessor (settings);
            switched->setParameterRawValue ("resonanceDeltaMonitor", 1.0f - deltaAfter);

            const auto input = testSignal (2, length);
            const auto expected = processInBlocks (*fromStart, input, blockSize);
            const auto output = processWithSwitch (*switched, input, "resonanceDeltaMonitor", deltaAfter);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = switchAt; i < length; ++i)
                    ASSERT_EQ (output.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
        }
}

// Property: with constant settings, the block size never changes the output of the whole chain.
TEST (ProcessorTransitionsTest, SplitBlocksNullAgainstOneBlock)
{
    struct Case
    {
        float quality, mode, resonance, harshness, delta, width;
    };
    const Case cases[] = {{0, 0, 0.0f, 0.0f, 0, 0.5f}, {1, 1, 0.0f, 0.0f, 0, 1.0f}, {0, 1, 0.6f, 0.0f, 0, 0.8f}, {1, 0, 0.4f, 0.7f, 0, 0.3f}, {0, 0, 0.9f, 0.9f, 1, 0.6f}};
    const auto input = testSignal (2, 3 * 4096 + 5, 11);
    for (const auto& c : cases)
    {
        const Settings settings{{"quality", c.quality}, {"widenerMode", c.mode}, {"resonanceAmount", c.resonance}, {"harshnessAmount", c.harshness}, {"resonanceDeltaMonitor", c.delta}, {"width", c.width}};
        const auto whole = processInBlocks (*preparedProcessor (settings, input.getNumSamples()), input, input.getNumSamples());
        for (const auto size : {1, 37, 512})
        {
            SCOPED_TRACE ("quality " + juce::String (c.quality) + " mode " + juce::String (c.mode) + " block " + juce::String (size));
            const auto split = processInBlocks (*preparedProcessor (settings, 512), input, size);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (split.getSample (ch, i), whole.getSample (ch, i)) << ch << " " << i;
        }
    }
}

// Discrete switches act at a block boundary by clearing the state they affect, never by a
// cross-fade: the output may cut hard from the old signal to the new one (or to the silence of a
// cleared frame), so the step across the switch is at most the old level plus the new level, each
// the peak of an instance that ran with that setting from the start. And what follows the switch is
// the new setting's sound starting afresh: never louder than that instance, start-up included, by
// more than 1 dB (no burst, no inverted or replayed frame).
TEST (ProcessorTransitionsTest, DiscreteSwitchesCutNoHarderThanTheirClearingAllows)
{
    struct Case
    {
        const char* id;
        float from, to;
        float resonance;
    };
    const Case cases[] = {{"quality", 0, 1, 0.6f}, {"quality", 1, 0, 0.6f}, {"widenerMode", 0, 1, 0.6f}, {"widenerMode", 1, 0, 0.0f}, {"resonanceBypass", 0, 1, 0.6f}, {"resonanceBypass", 1, 0, 0.6f}, {"resonanceAmount", 0, 0.6f, 0.0f}, {"resonanceAmount", 0.6f, 0, 0.0f}, {"resonanceDeltaMonitor", 0, 1, 0.6f}, {"resonanceDeltaMonitor", 1, 0, 0.6f}, {"bypass", 0, 1, 0.6f}, {"bypass", 1, 0, 0.6f}, {"bypass", 0, 1, 0.0f}, {"zeroLatency", 0, 1, 0.6f}, {"zeroLatency", 1, 0, 0.6f}};
    // A low, steady tone: its own largest step is tiny next to any of the bounds.
    juce::AudioBuffer<float> input (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            input.setSample (ch, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (110.0 + 0.5 * ch) * i / sampleRate)));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.from) + " -> " + juce::String (c.to) + " resonance " + juce::String (c.resonance));
        const auto withValue = [&c] (float value)
        {
            auto processor = preparedProcessor ({{"width", 0.8f}, {"resonanceAmount", c.resonance}});
            processor->setParameterRawValue (c.id, value);
            processor->prepareToPlay (sampleRate, blockSize);
            return processor;
        };
        const auto before = processInBlocks (*withValue (c.from), input, blockSize);
        const auto after = processInBlocks (*withValue (c.to), input, blockSize);
        auto switchedProcessor = withValue (c.from);
        const auto output = processWithSwitch (*switchedProcessor, input, c.id, c.to);
        ASSERT_TRUE (testing_support::allFinite (output));

        const auto levelBefore = peakOf (before, switchAt - 4096, switchAt);
        const auto levelAfter = peakOf (after, 0, length); // its own start from silence included
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto step = std::abs (output.getSample (ch, switchAt) - output.getSample (ch, switchAt - 1));
            EXPECT_LE (step, levelBefore + levelAfter) << "ch " << ch;
        }
        EXPECT_LE (peakOf (output, switchAt, length), levelAfter * juce::Decibels::decibelsToGain (1.0f));
    }
}
