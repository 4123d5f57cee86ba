/*
 * Checks the processor's fixed answers to a host: which bus layouts it accepts, its name, tail,
 * MIDI flags, bypass parameter, default channel counts, bus names and latency. It also checks that
 * bypass returns a block bit for bit with both a stereo and a mono input, and that the editor it
 * creates refers back to it.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one input and one output bus, so the cases differ only in their
// channel sets.
juce::AudioProcessor::BusesLayout layoutOf (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}
} // namespace

TEST (ProcessorShellTest, AcceptsOnlyMonoOrStereoInWithStereoOut)
{
    CorvaneAudioProcessor processor;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    // Only mono or stereo in with stereo out is accepted; a disabled input, a mono output and any
    // surround set are refused.
    const Case cases[] = {
        {Set::mono(), Set::stereo(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::disabled(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::mono(), Set::mono(), false},
        {Set::create5point1(), Set::stereo(), false},
        {Set::stereo(), Set::quadraphonic(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    // A layout with no buses at all must also be refused.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noBuses));
}

TEST (ProcessorShellTest, FixedAnswersToTheHost)
{
    CorvaneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Corvane");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.05);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // The host's bypass must be the same object as the "bypass" parameter in the tree, not a
    // second control.
    EXPECT_EQ (processor.getBypassParameter(), processor.parameters.getParameter ("bypass"));
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

// With bypass on, a stereo buffer and a mono input on a stereo bus both come back untouched.
TEST (ProcessorShellTest, BypassReturnsTheBlockBitExact)
{
    // Each input layout gets its own processor, so the first run leaves no state behind for the
    // second.
    for (const auto& input : {Set::stereo(), Set::mono()})
    {
        CorvaneAudioProcessor processor;
        // Layout and bypass are both set before prepareToPlay, so the processor is prepared
        // already bypassed.
        ASSERT_TRUE (processor.setBusesLayout (layoutOf (input, Set::stereo())));
        processor.getBypassParameter()->setValueNotifyingHost (1.0f);
        processor.prepareToPlay (48000.0, 256);

        juce::Random random (7);
        juce::AudioBuffer<float> buffer (2, 256);
        // The buffer has two channels because the output bus is stereo, even when the input is
        // mono.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        // A copy is taken before processing; seed 7 makes the input the same on every run.
        const auto original = buffer;
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i)) << input.getDescription();
    }
}

TEST (ProcessorShellTest, CreatesAnEditor)
{
    CorvaneAudioProcessor processor;
    // The unique_ptr owns and deletes the editor that createEditor hands back.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->processor, &processor);
}
