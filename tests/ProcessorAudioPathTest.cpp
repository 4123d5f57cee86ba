#include "processor/PluginProcessor.h"
#include "tests/AllocationCounter.h"
#include "tests/BufferChecks.h"
#include "tests/ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::processInBlocks;
using testing_support::testSignal;

void processOneBlock (CorvaneAudioProcessor& processor, int numSamples)
{
    auto buffer = testSignal (2, numSamples);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

juce::AudioProcessor::BusesLayout monoInStereoOut()
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

// A mono input on a stereo bus reaches every stage centred: channel 1 is a copy of channel 0.
TEST (ProcessorAudioPathTest, MonoInputIsDuplicatedBeforeProcessing)
{
    CorvaneAudioProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (monoInStereoOut()));
    processor.setParameterRawValue ("width", 0.0f); // the widener passes the block unchanged at width 0
    processor.prepareToPlay (48000.0, 256);

    auto buffer = testSignal (2, 256);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (0, i));
    }
}

// The latency a host reads is the one the current settings need: right after prepareToPlay (a host
// re-activates the plug-in to pick up a new latency and asks again), and from the next block after
// any switch, quality included.
TEST (ProcessorAudioPathTest, LatencyIsReportedAtPrepareAndFollowsEverySwitch)
{
    for (const auto sampleRate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE (sampleRate);
        CorvaneAudioProcessor processor;
        processor.prepareToPlay (sampleRate, 512);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
        EXPECT_FALSE (processor.isSuppressorActive());

        processor.setParameterRawValue ("resonanceAmount", 0.6f);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 1024);
        EXPECT_TRUE (processor.isSuppressorActive());

        for (int activation = 0; activation < 3; ++activation)
        {
            processor.releaseResources();
            processor.prepareToPlay (sampleRate, 512);
            EXPECT_EQ (processor.getLatencySamples(), 1024) << "re-activation " << activation;
            EXPECT_TRUE (processor.isSuppressorActive());
            processOneBlock (processor, 512);
            EXPECT_EQ (processor.getLatencySamples(), 1024);
        }

        processor.setParameterRawValue ("quality", 1.0f); // no re-activation needed
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 2048);
        processor.prepareToPlay (sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 2048);

        // Zero latency in either quality, at the next block and after re-activation.
        for (const auto quality : {1.0f, 0.0f, 1.0f})
        {
            processor.setParameterRawValue ("quality", quality);
            processor.setParameterRawValue ("zeroLatency", 1.0f);
            processOneBlock (processor, 512);
            EXPECT_EQ (processor.getLatencySamples(), 0) << quality;
            EXPECT_TRUE (processor.isSuppressorActive());
            processor.prepareToPlay (sampleRate, 512);
            EXPECT_EQ (processor.getLatencySamples(), 0) << quality;
            processor.setParameterRawValue ("zeroLatency", 0.0f);
            processOneBlock (processor, 512);
            EXPECT_EQ (processor.getLatencySamples(), quality > 0.5f ? 2048 : 1024);
        }

        processor.setParameterRawValue ("resonanceBypass", 1.0f);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
        processor.prepareToPlay (sampleRate, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
        EXPECT_FALSE (processor.isSuppressorActive());

        processor.setParameterRawValue ("resonanceBypass", 0.0f);
        processor.setParameterRawValue ("resonanceAmount", 0.0f);
        processor.setParameterRawValue ("harshnessAmount", 0.3f);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 2048);
        processor.setParameterRawValue ("quality", 0.0f);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 1024);
        processor.setParameterRawValue ("harshnessAmount", 0.0f);
        processOneBlock (processor, 512);
        EXPECT_EQ (processor.getLatencySamples(), 0);
    }
}

// Delta plus wet equals the dry input delayed by the latency: the monitor plays exactly what the
// suppressor removed. Also with host blocks longer than announced, and blocks of zero samples. In
// zero-latency mode the dry is not delayed at all, and bypass plays the input itself.
TEST (ProcessorAudioPathTest, DeltaMonitorPlusWetIsTheDelayedDry)
{
    struct Case
    {
        int preparedBlock, blockSize;
        bool studio, zeroLatency;
    };
    for (const auto& c : {Case{512, 512, false, false}, Case{256, 1000, false, false}, Case{512, 333, true, false},
                          Case{0, 128, false, false}, Case{512, 512, false, true}, Case{64, 333, true, true}})
    {
        SCOPED_TRACE (juce::String (c.preparedBlock) + "/" + juce::String (c.blockSize) + (c.zeroLatency ? " zero latency" : ""));
        CorvaneAudioProcessor wet, delta;
        for (auto* p : {&wet, &delta})
        {
            p->setParameterRawValue ("width", 0.0f);
            p->setParameterRawValue ("resonanceAmount", 1.0f);
            p->setParameterRawValue ("harshnessAmount", 1.0f);
            p->setParameterRawValue ("quality", c.studio ? 1.0f : 0.0f);
            p->setParameterRawValue ("zeroLatency", c.zeroLatency ? 1.0f : 0.0f);
            p->prepareToPlay (48000.0, c.preparedBlock);
        }
        delta.setParameterRawValue ("resonanceDeltaMonitor", 1.0f);

        const auto input = testSignal (2, 48000);
        const auto wetOut = processInBlocks (wet, input, c.blockSize);
        const auto deltaOut = processInBlocks (delta, input, c.blockSize);
        const auto latency = wet.getLatencySamples();
        ASSERT_EQ (latency, c.zeroLatency ? 0 : (c.studio ? 2048 : 1024));

        double removedEnergy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const auto dry = i >= latency ? input.getSample (ch, i - latency) : 0.0f;
                // Float subtraction and addition of signals below 1: a few ulps of the dry sample.
                ASSERT_NEAR (deltaOut.getSample (ch, i) + wetOut.getSample (ch, i), dry, 1e-6f) << ch << " " << i;
                removedEnergy += deltaOut.getSample (ch, i) * deltaOut.getSample (ch, i);
            }
        EXPECT_GT (removedEnergy, 1e-3); // the suppressor really cut something

        if (c.zeroLatency)
        {
            wet.getBypassParameter()->setValueNotifyingHost (1.0f);
            const auto bypassed = processInBlocks (wet, input, c.blockSize);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (bypassed.getSample (ch, i), input.getSample (ch, i)) << "bypass " << ch << " " << i;
        }
    }
}

TEST (ProcessorAudioPathTest, ZeroLengthBlocksAndZeroPreparedSizeAreHarmless)
{
    CorvaneAudioProcessor processor;
    processor.setParameterRawValue ("resonanceAmount", 0.5f);
    processor.setParameterRawValue ("resonanceDeltaMonitor", 1.0f);
    processor.prepareToPlay (44100.0, 0);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    auto output = processInBlocks (processor, testSignal (2, 4096), 100);
    EXPECT_TRUE (testing_support::allFinite (output));
    EXPECT_EQ (processor.getLatencySamples(), 1024);
}

// Once prepared, processBlock never touches the heap, whatever the settings and whichever switch
// moves between blocks, for blocks of odd sizes up to the prepared size.
TEST (ProcessorAudioPathTest, ProcessBlockAllocatesNothingAcrossEverySwitch)
{
    if (!testing_support::ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator";

    struct Case
    {
        bool studio;
        int mode;
        float resonance, harshness;
        bool delta;
    };
    const Case cases[] = {{false, 0, 0.0f, 0.0f, false}, {false, 1, 0.7f, 0.0f, false}, {true, 0, 0.7f, 0.6f, true}, {true, 1, 1.0f, 1.0f, false}, {false, 1, 0.2f, 0.9f, true}};
    // Each switch flips between its two states; the amounts switch the suppressor on and off.
    const char* switches[] = {"quality", "widenerMode", "resonanceBypass", "resonanceDeltaMonitor", "bypass",
                              "resonanceAmount", "harshnessAmount", "outputTrimManual", "zeroLatency"};
    for (const auto& c : cases)
    {
        CorvaneAudioProcessor processor;
        testing_support::setParameters (processor, {{"quality", c.studio ? 1.0f : 0.0f}, {"widenerMode", (float) c.mode}, {"resonanceAmount", c.resonance}, {"harshnessAmount", c.harshness}, {"resonanceDeltaMonitor", c.delta ? 1.0f : 0.0f}, {"width", 0.9f}});
        processor.prepareToPlay (48000.0, 511);

        auto input = testSignal (2, 511);
        juce::Random random (5);
        juce::MidiBuffer midi;
        long allocations = 0;
        for (int block = 0; block < 400; ++block)
        {
            const auto n = 1 + 2 * random.nextInt (255); // odd sizes, 1 to 509
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, n);
            if (block % 7 == 3)
            {
                const auto* id = switches[random.nextInt ((int) std::size (switches))];
                processor.setParameterRawValue (id, processor.parameters.getRawParameterValue (id)->load() > 0.5f ? 0.0f : 1.0f);
            }
            testing_support::ScopedAllocationCount count;
            processor.processBlock (view, midi);
            allocations += count.count();
        }
        EXPECT_EQ (allocations, 0) << "studio " << c.studio << " mode " << c.mode;
    }
}

// Random automation of every parameter, random block sizes and hostile input never produce a
// non-finite sample, and the effect comes back at once after a burst of NaN or infinity.
TEST (ProcessorAudioPathTest, AbuseNeverProducesNonFiniteOutput)
{
    CorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 4096);
    juce::Random random (77);
    juce::MidiBuffer midi;
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e-40f, 1.0f, -1.0f, 1e30f};

    for (int block = 0; block < 300; ++block)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter != processor.getBypassParameter() && random.nextInt (4) == 0)
                parameter->setValueNotifyingHost (random.nextFloat());

        auto buffer = testSignal (2, 1 + random.nextInt (4096), block);
        if (block % 3 == 0)
            for (int i = 0; i < buffer.getNumSamples(); i += 1 + random.nextInt (64))
                buffer.setSample (random.nextInt (2), i, hostile[random.nextInt (7)]);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (testing_support::allFinite (buffer)) << "block " << block;
    }

    // Recovery: after a block of pure NaN, the very next block carries signal again.
    processor.setParameterRawValue ("width", 0.8f);
    processor.setParameterRawValue ("resonanceBypass", 1.0f);
    juce::AudioBuffer<float> poison (2, 512);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (poison.getWritePointer (ch), std::numeric_limits<float>::quiet_NaN(), 512);
    processor.processBlock (poison, midi);
    ASSERT_TRUE (testing_support::allFinite (poison));
    auto after = testSignal (2, 2048);
    processor.processBlock (after, midi);
    ASSERT_TRUE (testing_support::allFinite (after));
    EXPECT_GT (after.getRMSLevel (0, 1024, 1024), 0.05f);
}

// A rate of 0, a negative rate, NaN or infinity counts as the last good rate (44100 Hz before any):
// the output is exactly that of an instance prepared at that rate.
TEST (ProcessorAudioPathTest, UnusableSampleRatesFallBackToTheLastGoodOne)
{
    const auto input = testSignal (2, 8192);
    const auto outputAt = [&input] (std::initializer_list<double> rates)
    {
        CorvaneAudioProcessor processor;
        testing_support::setParameters (processor, {{"width", 0.9f}, {"resonanceAmount", 0.7f}, {"harshnessAmount", 0.5f}});
        for (const auto rate : rates)
            processor.prepareToPlay (rate, 512);
        return processInBlocks (processor, input, 512);
    };
    const auto at44100 = outputAt ({44100.0});
    const auto at96000 = outputAt ({96000.0});
    for (const auto bad : {0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE (bad);
        const auto fresh = outputAt ({bad});
        const auto afterGood = outputAt ({96000.0, bad});
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                ASSERT_EQ (fresh.getSample (ch, i), at44100.getSample (ch, i)) << i;
                ASSERT_EQ (afterGood.getSample (ch, i), at96000.getSample (ch, i)) << i;
            }
    }
}

// Every rate from 8 kHz to 768 kHz gives finite output at every combination of the discrete settings,
// with the widener and both suppression amounts at full.
TEST (ProcessorAudioPathTest, EveryRateFrom8kTo768kGivesFiniteOutput)
{
    for (const auto rate : {8000.0, 11025.0, 22050.0, 44100.0, 192000.0, 384000.0, 768000.0})
        for (int combination = 0; combination < 8; ++combination)
        {
            SCOPED_TRACE (juce::String (rate) + " combination " + juce::String (combination));
            CorvaneAudioProcessor processor;
            testing_support::setParameters (processor, {{"width", 1.0f}, {"resonanceAmount", 1.0f}, {"harshnessAmount", 1.0f}, {"quality", (float) (combination & 1)}, {"widenerMode", (float) ((combination >> 1) & 1)}, {"resonanceDeltaMonitor", (float) ((combination >> 2) & 1)}, {"motionManual", 1.0f}, {"motion", 1.0f}});
            processor.prepareToPlay (rate, 1024);
            const auto output = processInBlocks (processor, testSignal (2, 3 * 4096), 1024);
            ASSERT_TRUE (testing_support::allFinite (output));
            EXPECT_GT (output.getRMSLevel (0, 2 * 4096, 4096), 0.01f); // still sound, not silence
        }
}

// After a burst of 1e30 samples (finite, so not caught as NaN), the correlation guard and the
// side-to-mid limiter drive anti-phase material within 250 ms exactly as in a fresh instance.
TEST (ProcessorAudioPathTest, GuardsRecoverWithin250MsFromAHugeBurst)
{
    constexpr double rate = 48000.0;
    constexpr int burstLength = 2048, materialLength = 48000, recoveredAfter = 12000; // 250 ms
    // Anti-phase material: a quiet mid under a loud side, correlation about -0.9.
    juce::AudioBuffer<float> material (2, materialLength);
    for (int i = 0; i < materialLength; ++i)
    {
        const auto mid = 0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / rate) + 0.08 * std::sin (2.0 * juce::MathConstants<double>::pi * 2500.0 * i / rate);
        const auto side = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate);
        material.setSample (0, i, (float) (mid + side));
        material.setSample (1, i, (float) (mid - side));
    }

    for (const auto mode : {0.0f, 1.0f})
    {
        SCOPED_TRACE (mode);
        // Strict mono safety; no modulation, so that the two instances' delay phases cannot differ.
        const std::initializer_list<std::pair<const char*, float>> settings{
            {"width", 1.0f}, {"widenerMode", mode}, {"monoSafetyManual", 1.0f}, {"monoSafety", 1.0f}, {"motionManual", 1.0f}, {"motion", 0.0f}};
        CorvaneAudioProcessor fresh, burst;
        for (auto* p : {&fresh, &burst})
        {
            testing_support::setParameters (*p, settings);
            p->prepareToPlay (rate, 512);
        }

        juce::AudioBuffer<float> lead (2, 12000 + burstLength);
        lead.copyFrom (0, 0, testSignal (2, 12000), 0, 0, 12000);
        lead.copyFrom (1, 0, testSignal (2, 12000), 1, 0, 12000);
        juce::Random random (3);
        for (int i = 12000; i < lead.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                lead.setSample (ch, i, random.nextBool() ? 1e30f : -1e30f);
        processInBlocks (burst, lead, 512);

        const auto expected = processInBlocks (fresh, material, 512);
        const auto recovered = processInBlocks (burst, material, 512);
        ASSERT_TRUE (testing_support::allFinite (recovered));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = recoveredAfter; i < materialLength; ++i)
                ASSERT_NEAR (recovered.getSample (ch, i), expected.getSample (ch, i), 1e-3f) << "ch " << ch << " sample " << i;
    }
}
