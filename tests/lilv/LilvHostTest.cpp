#include "processor/FactoryPresets.h"
#include "processor/ParameterTable.h"
#include "tests/lilv/LilvTestHost.h"

#include <gtest/gtest.h>
#include <lv2/units/units.h>

#include <set>

// The built LV2 bundle in a host that is not JUCE: a plain lilv host that knows nothing but the
// bundle's description and its control ports, as jalv, pedal platforms and older DAWs do. JUCE's
// own LV2 hosting shares the assumptions of JUCE's LV2 client, so these faults stay invisible there.
namespace
{
using testing_support::LilvTestHost;

constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 512;

const juce::File presetFolder{CORVANE_PRESETS_DIR};

juce::RangedAudioParameter& ranged (juce::AudioProcessorParameter* parameter)
{
    return *dynamic_cast<juce::RangedAudioParameter*> (parameter);
}

float rawValue (const CorvaneAudioProcessor& processor, const juce::String& id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

std::string unitFor (std::string_view label)
{
    if (label == "Hz")
        return LV2_UNITS__hz;
    if (label == "ms")
        return LV2_UNITS__ms;
    if (label == "dB")
        return LV2_UNITS__db;
    return {};
}

// A processor restored from a state string as the plug-in's state interface stores it (base64).
std::unique_ptr<CorvaneAudioProcessor> processorFromSavedString (const std::string& text)
{
    auto processor = std::make_unique<CorvaneAudioProcessor>();
    juce::MemoryBlock blob;
    if (!blob.fromBase64Encoding (juce::String (text)))
        return nullptr;
    processor->setStateInformation (blob.getData(), (int) blob.getSize());
    return processor;
}

struct StereoBlock
{
    std::vector<float> left, right;
};

StereoBlock noise (juce::Random& random, int numSamples)
{
    StereoBlock block{std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples)};
    for (int i = 0; i < numSamples; ++i)
    {
        block.left[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
        block.right[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
    }
    return block;
}

struct LilvHostTest : ::testing::Test
{
    LilvTestHost host{CORVANE_LV2_PATH, CORVANE_LV2_URI};

    void SetUp() override { ASSERT_TRUE (host.isLoaded()) << CORVANE_LV2_URI << " not found in " << CORVANE_LV2_PATH; }

    // Every control input away from its default, as a host that played with them would leave them.
    void moveEveryControlFromItsDefault()
    {
        for (const auto& port : host.ports())
            if (port.isControl && port.isInput && port.symbol != "enabled" && port.symbol != "freeWheeling")
                host.set (port.symbol, port.defaultValue > 0.5f * (port.minimum + port.maximum) ? port.minimum : port.maximum);
    }

    int runSilence (int numSamples = maxBlockSize)
    {
        StereoBlock block{std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples)};
        return host.run (block.left, block.right);
    }
};
} // namespace

// The host's view of every parameter is its row of the parameter table: ID as symbol, name,
// default, range, switches as toggles, choices as enumerations with their names, units, in table
// order. The bypass is the host's lv2:enabled port and nothing else. The release is the build's.
TEST_F (LilvHostTest, EveryParameterButBypassIsAControlPortWithItsTableFacts)
{
    using ParameterTable::Kind;
    int lastIndex = -1;
    for (const auto& row : ParameterTable::rows)
    {
        const std::string symbol (row.id);
        SCOPED_TRACE (symbol);
        if (row.id == ParameterIds::bypass)
        {
            EXPECT_EQ (host.port (symbol), nullptr);
            continue;
        }
        const auto* port = host.port (symbol);
        ASSERT_NE (port, nullptr);
        const auto index = (int) (port - host.ports().data());
        EXPECT_GT (index, lastIndex) << "ports follow the table's order";
        lastIndex = index;

        EXPECT_TRUE (port->isInput && port->isControl);
        EXPECT_EQ (port->name, row.hostName);
        EXPECT_FLOAT_EQ (port->defaultValue, row.defaultValue); // snapped to the interval, e.g. 0.7 to 700 x 0.001
        EXPECT_EQ (port->minimum, row.start);
        EXPECT_EQ (port->maximum, row.end);
        EXPECT_EQ (port->toggled, row.kind == Kind::toggle);
        EXPECT_EQ (port->unit, unitFor (row.unit));
        if (row.kind == Kind::choice)
        {
            EXPECT_TRUE (port->enumeration && port->integer);
            using ScalePoints = std::set<std::pair<std::string, float>>; // lilv lists them in no set order
            ScalePoints expected;
            for (size_t i = 0; i < row.choices.size(); ++i)
                expected.emplace (row.choices[i], (float) i);
            EXPECT_EQ (ScalePoints (port->scalePoints.begin(), port->scalePoints.end()), expected);
        }
    }

    for (const auto* symbol : {"audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2", "latency", "enabled"})
        EXPECT_NE (host.port (symbol), nullptr) << symbol;
    EXPECT_EQ (host.pluginLiteral ("http://usefulinc.com/ns/doap#release", "http://usefulinc.com/ns/doap#revision"), CORVANE_VERSION);
}

// A host that sets parameters through control ports hears exactly what the processor makes of the
// same values, from the first block and after changes mid-stream, at odd block sizes; the latency
// port reports the processor's latency: Studio's 2048, then 0 once Zero Latency is switched on.
TEST_F (LilvHostTest, ControlPortsDriveTheSoundExactlyAsTheProcessorDoes)
{
    const std::pair<const char*, float> settings[] = {
        {"width", 0.9f},
        {"widenerMode", 1.0f},
        {"quality", 1.0f},
        {"resonanceAmount", 0.6f},
        {"harshnessAmount", 0.4f},
        {"lowMonoManual", 1.0f},
        {"lowMono", 450.0f},
        {"outputTrimManual", 1.0f},
        {"outputTrim", -3.3f},
    };
    ASSERT_TRUE (host.instantiate (sampleRate, maxBlockSize));
    CorvaneAudioProcessor reference;
    reference.prepareToPlay (sampleRate, maxBlockSize);
    for (const auto& [id, value] : settings)
    {
        host.set (id, value);
        ASSERT_TRUE (reference.setParameterRawValue (id, value)) << id;
    }

    juce::Random random (17);
    for (int block = 0; block < 60; ++block)
    {
        if (block == 30)
        {
            host.set ("width", 0.2f);
            host.set ("widenerMode", 0.0f);
            reference.setParameterRawValue ("width", 0.2f);
            reference.setParameterRawValue ("widenerMode", 0.0f);
        }
        if (block == 45)
        {
            EXPECT_EQ (host.value ("latency"), 2048.0f);
            host.set ("zeroLatency", 1.0f);
            reference.setParameterRawValue ("zeroLatency", 1.0f);
        }
        const auto numSamples = 1 + random.nextInt (maxBlockSize);
        auto hosted = noise (random, numSamples);
        juce::AudioBuffer<float> expected (2, numSamples);
        expected.copyFrom (0, 0, hosted.left.data(), numSamples);
        expected.copyFrom (1, 0, hosted.right.data(), numSamples);
        juce::MidiBuffer midi;
        reference.processBlock (expected, midi);
        host.run (hosted.left, hosted.right);
        for (int i = 0; i < numSamples; ++i)
        {
            ASSERT_EQ (hosted.left[(size_t) i], expected.getSample (0, i)) << "block " << block << " sample " << i;
            ASSERT_EQ (hosted.right[(size_t) i], expected.getSample (1, i)) << "block " << block << " sample " << i;
        }
        ASSERT_EQ (host.value ("latency"), (float) reference.getLatencySamples()) << "block " << block;
    }
    EXPECT_EQ (host.value ("latency"), 0.0f);
}

// Hosts parse, queue and forward every output event, so the plug-in writes none unless something
// changed on its own side: not while it plays, not while the host moves its ports or its bypass.
TEST_F (LilvHostTest, NothingGoesToTheOutputPortWhileOnlyTheHostActs)
{
    constexpr int blockSize = 64;
    ASSERT_TRUE (host.instantiate (sampleRate, blockSize));
    juce::Random random (3);
    int events = 0;
    for (int block = 0; block < 400; ++block)
    {
        if (block % 25 == 10)
            host.set ("width", random.nextFloat());
        if (block % 100 == 50)
            host.set ("enabled", host.value ("enabled") > 0.5f ? 0.0f : 1.0f);
        auto audio = noise (random, blockSize);
        events += host.run (audio.left, audio.right);
    }
    EXPECT_EQ (events, 0);
}

// The host's bypass is the lv2:enabled port: off, the block comes back untouched.
TEST_F (LilvHostTest, TheEnabledPortIsTheBypass)
{
    ASSERT_TRUE (host.instantiate (sampleRate, maxBlockSize));
    juce::Random random (5);
    auto processed = noise (random, maxBlockSize);
    const auto input = processed;
    host.run (processed.left, processed.right);
    EXPECT_NE (processed.left, input.left) << "the default width changes the block";

    host.set ("enabled", 0.0f);
    for (int block = 0; block < 4; ++block)
    {
        auto audio = noise (random, maxBlockSize);
        const auto original = audio;
        host.run (audio.left, audio.right);
        EXPECT_EQ (audio.left, original.left);
        EXPECT_EQ (audio.right, original.right);
    }
}

// The factory presets are in the host's preset list under their names, and choosing one through
// lilv's preset API sets every port and every one of the plug-in's parameters exactly as the
// preset's file does, whatever the host had set before.
TEST_F (LilvHostTest, FactoryPresetsSetEveryParameterAsTheirFiles)
{
    std::set<std::string> expectedNames, listedNames;
    for (const auto& preset : FactoryPresets::all())
        expectedNames.insert (preset.name);
    const auto presets = host.presets();
    for (const auto& [label, uri] : presets)
        listedNames.insert (label);
    EXPECT_EQ (listedNames, expectedNames);
    EXPECT_EQ (presets.size(), expectedNames.size()) << "one preset per name, none without";

    ASSERT_TRUE (host.instantiate (sampleRate, maxBlockSize));
    for (const auto& [label, uri] : presets)
    {
        SCOPED_TRACE (label);
        CorvaneAudioProcessor fromFile;
        juce::MemoryBlock saved;
        ASSERT_TRUE (presetFolder.getChildFile (label + FactoryPresets::fileExtension).loadFileAsData (saved));
        fromFile.setStateInformation (saved.getData(), (int) saved.getSize());

        moveEveryControlFromItsDefault();
        runSilence();
        ASSERT_TRUE (host.restorePreset (uri));
        runSilence();

        for (auto* parameter : fromFile.getParameters())
        {
            if (parameter == fromFile.getBypassParameter())
                continue;
            const auto& id = ranged (parameter).paramID;
            EXPECT_EQ (host.value (id.toStdString()), rawValue (fromFile, id)) << id;
        }

        const auto inside = processorFromSavedString (host.savedStateString());
        ASSERT_NE (inside, nullptr);
        for (auto* parameter : fromFile.getParameters())
            EXPECT_EQ (inside->getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue())
                << ranged (parameter).paramID;
    }
}
