#include "processor/PluginProcessor.h"
#include "tests/BufferChecks.h"
#include "tests/GoldenFile.h"
#include "tests/TestSignals.h"

#include <gtest/gtest.h>

// Golden renders pin the sound of the whole processor. Each scenario below is a generated input (a
// recipe and a seed) played through CorvaneAudioProcessor with constant settings from the first
// block; the output is compared with the render stored in tests/golden/<name>.cvg.
//
// Tolerance: 2e-5 absolute on every sample. It admits what an optimisation may legitimately change,
// the float rounding of reordered arithmetic (vector lanes, fused multiply-adds, filters rewritten
// in an equivalent form), which stays near 1e-6 even after thousands of samples of recursive filters
// and an FFT round trip, plus the 4.8e-7 of the stored grid. A real change of sound, such as a
// one-sample shift or an error of 1e-4 on a single sample, is well above it (checked below).
//
// To regenerate after an intended change of sound, run with CORVANE_UPDATE_GOLDENS=1:
//   CORVANE_UPDATE_GOLDENS=1 ./corvane_tests --gtest_filter='Scenarios/GoldenRenderTest.*'
// which rewrites every file from today's code; review and commit the new files with the change.

namespace
{
constexpr float tolerance = 2e-5f;
constexpr int renderSamples = 6144;

enum class Input
{
    guitar,
    pink,
    tone,
    sine,
    noise
};

struct Scenario
{
    const char* name;
    Input input;
    double sampleRate;
    int blockSize;
    bool monoInput;
    std::vector<std::pair<const char*, float>> parameters; // raw values, set before prepareToPlay
};

std::ostream& operator<< (std::ostream& os, const Scenario& s)
{
    return os << s.name;
}

juce::AudioBuffer<float> makeInput (const Scenario& s)
{
    switch (s.input)
    {
    case Input::guitar:
        return test_signals::clippedGuitarPhrase (2, renderSamples, s.sampleRate, 11);
    case Input::pink:
        return test_signals::pinkNoise (2, renderSamples, 12, 0.9f);
    case Input::tone:
        return test_signals::swellingTone (2, renderSamples, s.sampleRate, 13);
    case Input::sine:
        return test_signals::sine (2, renderSamples, s.sampleRate, 997.0, 0.5f);
    case Input::noise:
        return test_signals::correlatedNoise (2, renderSamples, 14, 0.5f);
    }
    return {};
}

juce::AudioBuffer<float> render (const Scenario& s)
{
    CorvaneAudioProcessor processor;
    if (s.monoInput)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        processor.setBusesLayout (layout);
    }
    for (const auto& [id, value] : s.parameters)
        processor.setParameterRawValue (id, value);
    processor.prepareToPlay (s.sampleRate, s.blockSize);

    auto buffer = makeInput (s);
    if (s.monoInput)
        buffer.clear (1, 0, buffer.getNumSamples()); // a host leaves the unused channel silent
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += s.blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start,
                                        juce::jmin (s.blockSize, buffer.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return buffer;
}

struct Difference
{
    float largest = 0.0f;
    int channel = 0, sample = 0;
};

Difference largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    Difference worst;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int n = 0; n < a.getNumSamples(); ++n)
            if (const auto d = std::abs (a.getSample (ch, n) - b.getSample (ch, n)); d > worst.largest)
                worst = {d, ch, n};
    return worst;
}

juce::File goldenFile (const Scenario& s)
{
    return juce::File (CORVANE_GOLDEN_DIR).getChildFile (juce::String (s.name) + ".cvg");
}

bool updatingGoldens()
{
    return juce::SystemStats::getEnvironmentVariable ("CORVANE_UPDATE_GOLDENS", {}) == "1";
}

using P = std::vector<std::pair<const char*, float>>;
const Scenario scenarios[] = {
    // The widener in both modes and both qualities, at the three common rates and odd block sizes.
    {"legacy_live_defaults_48k", Input::guitar, 48000.0, 512, false, {}},
    {"legacy_studio_width1_48k", Input::pink, 48000.0, 512, false, P{{"width", 1.0f}, {"quality", 1.0f}}},
    {"adaptive_live_width1_48k", Input::guitar, 48000.0, 512, false, P{{"widenerMode", 1.0f}, {"width", 1.0f}}},
    {"adaptive_studio_width1_44k_block441", Input::guitar, 44100.0, 441, false, P{{"widenerMode", 1.0f}, {"quality", 1.0f}, {"width", 1.0f}}},
    {"legacy_live_width08_96k_block1024", Input::tone, 96000.0, 1024, false, P{{"width", 0.8f}}},
    {"adaptive_studio_width03_96k_block97", Input::pink, 96000.0, 97, false, P{{"widenerMode", 1.0f}, {"quality", 1.0f}, {"width", 0.3f}}},
    {"adaptive_live_width1_44k_block1", Input::guitar, 44100.0, 1, false, P{{"widenerMode", 1.0f}, {"width", 1.0f}}},
    {"adaptive_width0_44k", Input::tone, 44100.0, 256, false, P{{"widenerMode", 1.0f}, {"width", 0.0f}}},
    // Every widener detail overridden, at the ends of their ranges (low-mono band edges 80 and 600 Hz).
    {"legacy_overrides_48k", Input::noise, 48000.0, 256, false,
     P{{"depthManual", 1.0f}, {"depth", 1.0f}, {"lowMonoManual", 1.0f}, {"lowMono", 80.0f}, {"bodyWidthManual", 1.0f}, {"bodyWidth", 1.0f}, {"presenceWidthManual", 1.0f}, {"presenceWidth", 0.2f}, {"transientProtectManual", 1.0f}, {"transientProtect", 0.0f}, {"motionManual", 1.0f}, {"motion", 1.0f}, {"monoSafetyManual", 1.0f}, {"monoSafety", 1.0f}, {"outputTrimManual", 1.0f}, {"outputTrim", -6.0f}}},
    {"adaptive_overrides_48k", Input::guitar, 48000.0, 256, false,
     P{{"widenerMode", 1.0f}, {"depthManual", 1.0f}, {"depth", 0.2f}, {"lowMonoManual", 1.0f}, {"lowMono", 600.0f}, {"bodyWidthManual", 1.0f}, {"bodyWidth", 0.0f}, {"presenceWidthManual", 1.0f}, {"presenceWidth", 1.0f}, {"transientProtectManual", 1.0f}, {"transientProtect", 1.0f}, {"motionManual", 1.0f}, {"motion", 0.6f}, {"monoSafetyManual", 1.0f}, {"monoSafety", 0.3f}, {"outputTrimManual", 1.0f}, {"outputTrim", 3.0f}}},
    // The suppressor: each detector alone and both, both frame sizes, overrides and harshness band edges.
    {"resonance_live_48k", Input::pink, 48000.0, 512, false, P{{"resonanceAmount", 1.0f}}},
    {"heaviest_studio_48k", Input::guitar, 48000.0, 512, false,
     P{{"quality", 1.0f}, {"widenerMode", 1.0f}, {"width", 1.0f}, {"resonanceAmount", 1.0f}, {"harshnessAmount", 1.0f}}},
    {"harshness_studio_44k_block333", Input::pink, 44100.0, 333, false, P{{"quality", 1.0f}, {"harshnessAmount", 0.7f}}},
    {"suppressor_overrides_live_96k", Input::guitar, 96000.0, 512, false,
     P{{"resonanceAmount", 0.5f}, {"resonanceSensitivityManual", 1.0f}, {"resonanceSensitivity", 1.0f}, {"resonanceSharpnessManual", 1.0f}, {"resonanceSharpness", 1.0f}, {"resonanceAttackManual", 1.0f}, {"resonanceAttack", 5.0f}, {"resonanceReleaseManual", 1.0f}, {"resonanceRelease", 500.0f}, {"resonanceMaxReductionManual", 1.0f}, {"resonanceMaxReduction", 24.0f}, {"harshnessAmount", 0.4f}, {"harshnessLowHzManual", 1.0f}, {"harshnessLowHz", 200.0f}, {"harshnessHighHzManual", 1.0f}, {"harshnessHighHz", 1000.0f}}},
    {"harshness_top_band_48k", Input::pink, 48000.0, 512, false,
     P{{"harshnessAmount", 1.0f}, {"harshnessLowHzManual", 1.0f}, {"harshnessLowHz", 6000.0f}, {"harshnessSensitivityManual", 1.0f}, {"harshnessSensitivity", 1.0f}, {"harshnessMaxReductionManual", 1.0f}, {"harshnessMaxReduction", 24.0f}}},
    {"sine_studio_96k", Input::sine, 96000.0, 512, false,
     P{{"widenerMode", 1.0f}, {"quality", 1.0f}, {"width", 1.0f}, {"resonanceAmount", 1.0f}}},
    {"suppressor_bypassed_48k", Input::guitar, 48000.0, 512, false,
     P{{"width", 1.0f}, {"resonanceAmount", 1.0f}, {"harshnessAmount", 1.0f}, {"resonanceBypass", 1.0f}}},
    // The delta monitor, and a mono input bus.
    {"delta_live_48k", Input::guitar, 48000.0, 512, false,
     P{{"resonanceAmount", 1.0f}, {"harshnessAmount", 1.0f}, {"resonanceDeltaMonitor", 1.0f}}},
    {"delta_studio_44k_block129", Input::guitar, 44100.0, 129, false,
     P{{"quality", 1.0f}, {"widenerMode", 1.0f}, {"resonanceAmount", 1.0f}, {"harshnessAmount", 1.0f}, {"resonanceDeltaMonitor", 1.0f}}},
    {"mono_legacy_width1_48k", Input::guitar, 48000.0, 512, true, P{{"width", 1.0f}}},
    {"mono_adaptive_studio_suppressor_48k", Input::pink, 48000.0, 256, true,
     P{{"quality", 1.0f}, {"widenerMode", 1.0f}, {"width", 1.0f}, {"resonanceAmount", 1.0f}}},
};

std::string scenarioName (const ::testing::TestParamInfo<Scenario>& test)
{
    return test.param.name;
}

struct GoldenRenderTest : ::testing::TestWithParam<Scenario>
{
};
} // namespace

// Property: today's processor reproduces every stored render within the tolerance.
TEST_P (GoldenRenderTest, OutputMatchesTheStoredRender)
{
    const auto& scenario = GetParam();
    const auto output = render (scenario);
    ASSERT_TRUE (testing_support::allFinite (output));
    if (updatingGoldens())
    {
        ASSERT_TRUE (GoldenFile::write (goldenFile (scenario), output));
    }

    const auto golden = GoldenFile::read (goldenFile (scenario));
    ASSERT_TRUE (golden.has_value()) << "missing or unreadable " << goldenFile (scenario).getFullPathName();
    ASSERT_EQ (golden->getNumChannels(), output.getNumChannels());
    ASSERT_EQ (golden->getNumSamples(), output.getNumSamples());
    const auto difference = largestDifference (output, *golden);
    EXPECT_LE (difference.largest, tolerance) << "channel " << difference.channel << ", sample " << difference.sample;
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 1e-3f); // a silent render would pin nothing
}

INSTANTIATE_TEST_SUITE_P (Scenarios, GoldenRenderTest, ::testing::ValuesIn (scenarios), scenarioName);

// The stored renders have teeth: a one-sample shift or an error of 1e-4 on a single sample is caught.
TEST (GoldenRenderCheck, CatchesAOneSampleShiftAndASmallError)
{
    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        const auto golden = GoldenFile::read (goldenFile (scenario));
        ASSERT_TRUE (golden.has_value());

        auto shifted = *golden;
        for (int ch = 0; ch < shifted.getNumChannels(); ++ch)
            shifted.copyFrom (ch, 1, *golden, ch, 0, golden->getNumSamples() - 1);
        EXPECT_GT (largestDifference (shifted, *golden).largest, tolerance);

        auto nudged = *golden;
        nudged.setSample (1, golden->getNumSamples() / 2, golden->getSample (1, golden->getNumSamples() / 2) + 1e-4f);
        EXPECT_GT (largestDifference (nudged, *golden).largest, tolerance);
    }
}
