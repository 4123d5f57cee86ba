#include "processor/ParameterTable.h"
#include "tests/AllocationCounter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the built VST3 and LV2 binaries through JUCE's own plug-in hosting, as a real host would.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioPluginFormat* formatNamed (juce::AudioPluginFormatManager& manager, const juce::String& name)
{
    for (auto* format : manager.getFormats())
        if (format->getName() == name)
            return format;
    return nullptr;
}

// Finds the plug-in the way a host's scanner does. The LV2 format discovers bundles by folder and
// names plug-ins by URI, and only the format object that scanned a folder can instantiate from it.
std::unique_ptr<juce::PluginDescription> findPlugin (juce::AudioPluginFormat& format)
{
    juce::String identifier = CORVANE_VST3_PATH;
    if (format.getName() == "LV2")
    {
        const auto bundleParent = juce::File (CORVANE_LV2_PATH).getParentDirectory();
        const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (bundleParent.getFullPathName()), true, false);
        if (!uris.contains (CORVANE_LV2_URI))
            return nullptr;
        identifier = CORVANE_LV2_URI;
    }
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    return found.isEmpty() ? nullptr : std::make_unique<juce::PluginDescription> (*found[0]);
}

// Parameters of the host's own making: JUCE's LV2 host shows the lv2:enabled port as "Bypass" (the
// plug-in's bypass in LV2, which has no bypass control port of its own), and a VST3 plug-in with
// programs shows its program list as a "Program" parameter.
bool isHostSideParameter (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter* parameter)
{
    if (plugin.getPluginDescription().pluginFormatName == "LV2")
        return parameter == plugin.getBypassParameter();
    return parameter->getName (100) == "Program";
}

// The plug-in's own parameter with this name.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name && !isHostSideParameter (plugin, p))
            return p;
    return nullptr;
}

// Uniform noise in -1..1, the same for a given seed.
juce::AudioBuffer<float> noiseBlock (juce::Random& random, int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

struct HostedPluginTest : ::testing::TestWithParam<const char*>
{
    juce::AudioPluginFormatManager manager;

    bool isLv2() const { return juce::String (GetParam()) == "LV2"; }

    // Sets a plug-in parameter by name from a normalised value.
    static void set (juce::AudioPluginInstance& plugin, const char* name, float normalisedValue)
    {
        auto* parameter = parameterNamed (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalisedValue);
    }

    // Runs one block in place. An LV2 plug-in receives parameter changes during its next run and
    // reports its latency at the end of it, so the hosted tests process a block after each change.
    static void run (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
    }

    // A block of silence, then the message loop: a VST3 plug-in tells its host of a new latency
    // through the host's message thread.
    static void runSilence (juce::AudioPluginInstance& plugin, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        run (plugin, buffer);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // The latency the host sees once its message thread has handled the plug-in's report: a VST3
    // host learns of a new latency there. Waits up to two seconds for the expected value, so that a
    // busy machine cannot turn a slow message loop into a failure.
    static int settledLatency (juce::AudioPluginInstance& plugin, int expected)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 2000;
        while (plugin.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return plugin.getLatencySamples();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        manager.addDefaultFormats();
        auto* format = formatNamed (manager, GetParam());
        if (format == nullptr)
            return nullptr;
        const auto description = findPlugin (*format);
        if (description == nullptr)
            return nullptr;
        EXPECT_EQ (description->name, "Corvane");
        EXPECT_FALSE (description->isInstrument);

        juce::String error;
        auto plugin = manager.createPluginInstance (*description, sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return plugin;
    }
};
} // namespace

TEST_P (HostedPluginTest, FindsStereoBusesAndAllParameters)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr) << "plug-in not found";
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->hasEditor());
    int ownParameters = 0;
    for (auto* p : plugin->getParameters())
        ownParameters += isHostSideParameter (*plugin, p) ? 0 : 1;
    EXPECT_EQ (ownParameters, isLv2() ? 42 : 43);
    ASSERT_NE (plugin->getBypassParameter(), nullptr);

    for (const auto* name : {"Width", "Widener Mode", "Low Mono Frequency", "Output Trim",
                             "Resonance Suppress", "Harshness High", "outputTrim Manual Override",
                             "harshnessHighHz Manual Override"})
        EXPECT_NE (parameterNamed (*plugin, name), nullptr) << name;
    EXPECT_NEAR (parameterNamed (*plugin, "Width")->getValue(), 0.5f, 1e-6f);
}

// What a host lists is the parameter table, in its order and with its names; a VST3 host also sees
// each parameter's steps and where its default sits. (The LV2 ports' ranges and defaults are checked
// in a host that reads them as written: JUCE's LV2 host maps every port linearly.)
TEST_P (HostedPluginTest, HostSeesTheParameterTable)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    std::vector<juce::AudioProcessorParameter*> own;
    for (auto* parameter : plugin->getParameters())
        if (!isHostSideParameter (*plugin, parameter))
            own.push_back (parameter);

    size_t next = 0;
    for (const auto& row : ParameterTable::rows)
    {
        SCOPED_TRACE (std::string (row.id));
        if (isLv2() && row.id == ParameterIds::bypass)
            continue; // the host's own bypass
        ASSERT_LT (next, own.size());
        auto* parameter = own[next++];
        EXPECT_EQ (parameter->getName (100), juce::String (row.hostName.data(), row.hostName.size()));
        if (isLv2())
            continue;
        using ParameterTable::Kind;
        const auto defaultPosition = row.kind == Kind::continuous
                                         ? juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew).convertTo0to1 (row.defaultValue)
                                         : row.defaultValue;
        EXPECT_NEAR (parameter->getDefaultValue(), defaultPosition, 1e-6f);
        if (row.kind != Kind::continuous)
        {
            EXPECT_EQ (parameter->getNumSteps(), 2);
        }
    }
    EXPECT_EQ (next, own.size());
}

TEST_P (HostedPluginTest, BypassedPluginReturnsItsInputBitExact)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize); // the LV2 host rebuilds the instance here
    // Hosts switch bypass through the plug-in's designated bypass: the bypass parameter itself in
    // VST3, the lv2:enabled port in LV2, which the plug-in maps onto its bypass parameter.
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    juce::Random random (99);
    juce::MidiBuffer midi;
    const auto noise = [&random]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    };

    // Not bypassed, the default settings widen: the block comes back changed.
    auto processed = noise();
    const auto original = processed;
    plugin->processBlock (processed, midi);
    int changedSamples = 0;
    for (int i = 0; i < blockSize; ++i)
        changedSamples += processed.getSample (0, i) != original.getSample (0, i) ? 1 : 0;
    EXPECT_GT (changedSamples, blockSize / 2);

    bypass->setValueNotifyingHost (1.0f);

    // An LV2 plug-in receives changes during its next run, so one block passes before the switch
    // is sure to be in place.
    juce::AudioBuffer<float> warmUp (2, blockSize);
    warmUp.clear();
    plugin->processBlock (warmUp, midi);
    for (int block = 0; block < 8; ++block)
    {
        auto buffer = noise();
        const auto input = buffer;
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "block " << block << " ch " << ch << " i " << i;
    }
    plugin->releaseResources();
}

// Parameter changes reach an LV2 plug-in, and its answers reach the host, only while it runs, so the
// test processes a block after every change, as a playing host would.
TEST_P (HostedPluginTest, RestoresASavedState)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    auto* width = parameterNamed (*plugin, "Width");
    auto* quality = parameterNamed (*plugin, "Quality");
    ASSERT_NE (width, nullptr);
    ASSERT_NE (quality, nullptr);

    const auto runBlock = [&plugin]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    };

    width->setValueNotifyingHost (0.8f);
    quality->setValueNotifyingHost (1.0f);
    runBlock();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    width->setValueNotifyingHost (0.1f);
    quality->setValueNotifyingHost (0.0f);
    runBlock();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    runBlock();
    EXPECT_NEAR (width->getValue(), 0.8f, 1e-6f);
    EXPECT_NEAR (quality->getValue(), 1.0f, 1e-6f);
    plugin->releaseResources();
}

// A host that follows the VST3 latency sequence re-activates the plug-in when the latency changes and
// asks again at once: it must read the running latency, not 0, or it would re-activate it for ever.
// Studio and Zero Latency need no re-activation to take effect. (An LV2 plug-in reports its latency
// from its run.)
TEST_P (HostedPluginTest, LatencyIsStableAcrossReactivationAndFollowsQualityAndZeroLatency)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    set (*plugin, "Resonance Suppress", 0.6f);
    runSilence (*plugin);
    runSilence (*plugin);
    EXPECT_EQ (settledLatency (*plugin, 1024), 1024);

    for (int activation = 0; activation < 3; ++activation)
    {
        plugin->releaseResources();
        plugin->prepareToPlay (sampleRate, blockSize);
        if (!isLv2())
        {
            EXPECT_EQ (plugin->getLatencySamples(), 1024) << "right after re-activation " << activation;
        }
        runSilence (*plugin);
        EXPECT_EQ (settledLatency (*plugin, 1024), 1024) << "running after re-activation " << activation;
    }

    set (*plugin, "Quality", 1.0f);
    runSilence (*plugin);
    runSilence (*plugin);
    EXPECT_EQ (settledLatency (*plugin, 2048), 2048);

    // Zero Latency reports 0, also straight after the re-activation its change asks for, and
    // switching it off reports the quality's latency again.
    set (*plugin, "Zero Latency", 1.0f);
    runSilence (*plugin);
    EXPECT_EQ (settledLatency (*plugin, 0), 0);
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, blockSize);
    if (!isLv2())
    {
        EXPECT_EQ (plugin->getLatencySamples(), 0) << "right after re-activation";
    }
    runSilence (*plugin);
    EXPECT_EQ (settledLatency (*plugin, 0), 0);
    set (*plugin, "Zero Latency", 0.0f);
    runSilence (*plugin);
    EXPECT_EQ (settledLatency (*plugin, 2048), 2048);
    plugin->releaseResources();
}

// While the suppressor's latency is reported, the host's bypass plays the input delayed by exactly
// that latency, so the track stays where delay compensation put it.
TEST_P (HostedPluginTest, BypassWhileEngagedIsTheInputDelayedByTheLatency)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    set (*plugin, "Resonance Suppress", 0.6f);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

    juce::Random random (21);
    std::vector<juce::AudioBuffer<float>> inputs;
    for (int block = 0; block < 12; ++block)
    {
        inputs.push_back (noiseBlock (random, blockSize));
        auto buffer = inputs.back();
        run (*plugin, buffer);
        if (block < 4)
            continue; // the switches are in place after the first run; the delay line has filled after two more blocks
        ASSERT_EQ (settledLatency (*plugin, 1024), 1024);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto source = block * blockSize + i - 1024;
                ASSERT_EQ (buffer.getSample (ch, i), inputs[(size_t) (source / blockSize)].getSample (ch, source % blockSize))
                    << "block " << block << " ch " << ch << " i " << i;
            }
    }
    plugin->releaseResources();
}

// The delta monitor switched on mid-stream plays at once what it plays when on from the start
// (width 0, so that the output is the monitor itself).
TEST_P (HostedPluginTest, DeltaSwitchedOnMidStreamEqualsDeltaFromTheStart)
{
    auto fromStart = load();
    auto switched = load();
    ASSERT_NE (fromStart, nullptr);
    ASSERT_NE (switched, nullptr);
    for (auto* plugin : {fromStart.get(), switched.get()})
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        set (*plugin, "Width", 0.0f);
        set (*plugin, "Resonance Suppress", 0.8f);
        set (*plugin, "Harshness", 0.8f);
    }
    set (*fromStart, "Resonance Delta Monitor", 1.0f);

    juce::Random random (8);
    constexpr int switchBlock = 10;
    for (int block = 0; block < switchBlock + 8; ++block)
    {
        if (block == switchBlock)
            set (*switched, "Resonance Delta Monitor", 1.0f);
        const auto input = noiseBlock (random, blockSize);
        auto expected = input, output = input;
        run (*fromStart, expected);
        run (*switched, output);
        if (block < switchBlock)
            continue;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (output.getSample (ch, i), expected.getSample (ch, i)) << "block " << block << " ch " << ch << " i " << i;
    }
}

// A reloaded session: a fresh instance restores a saved state, and every value the host reads
// afterwards is the saved one, changed or left at its default.
TEST_P (HostedPluginTest, HostReadsTheRestoredValuesOfEveryParameter)
{
    auto original = load();
    ASSERT_NE (original, nullptr);
    original->prepareToPlay (sampleRate, blockSize);
    set (*original, "Width", 0.8f);
    set (*original, "Quality", 1.0f);
    set (*original, "Resonance Suppress", 0.35f);
    set (*original, "depth Manual Override", 1.0f);
    runSilence (*original);
    juce::MemoryBlock saved;
    original->getStateInformation (saved);

    auto reloaded = load();
    ASSERT_NE (reloaded, nullptr);
    reloaded->prepareToPlay (sampleRate, blockSize);
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    runSilence (*reloaded);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    runSilence (*reloaded);

    for (auto* parameter : original->getParameters())
    {
        if (isHostSideParameter (*original, parameter))
            continue;
        const auto name = parameter->getName (100);
        auto* restored = parameterNamed (*reloaded, name);
        ASSERT_NE (restored, nullptr) << name;
        EXPECT_NEAR (restored->getValue(), parameter->getValue(), 1e-6f) << name;
    }
    // A Studio session runs at the Studio frame size from its first blocks.
    EXPECT_EQ (settledLatency (*reloaded, 2048), 2048);
}

// A host that moved every parameter to any value, then restores a saved state, reads back exactly
// what a fresh instance reads after restoring it: a switch reads 0 or 1 again, never the 0.36 the
// host had left it at.
TEST_P (HostedPluginTest, RestoringAStateSetsEveryValueTheHostReads)
{
    auto plugin = load();
    auto fresh = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (fresh, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    fresh->prepareToPlay (sampleRate, blockSize);
    juce::Random random (11);
    const auto randomise = [&]
    {
        for (auto* parameter : plugin->getParameters())
            if (!isHostSideParameter (*plugin, parameter))
                parameter->setValueNotifyingHost (random.nextFloat());
        runSilence (*plugin);
    };

    randomise();
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    randomise();
    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    for (auto* instance : {plugin.get(), fresh.get()})
    {
        runSilence (*instance);
        runSilence (*instance);
    }

    for (auto* parameter : plugin->getParameters())
    {
        if (isHostSideParameter (*plugin, parameter))
            continue;
        const auto expected = fresh->getParameters()[parameter->getParameterIndex()]->getValue();
        EXPECT_EQ (parameter->getValue(), expected) << parameter->getName (100);
        // An LV2 host owns its control ports' values; JUCE's host keeps whatever it wrote there.
        if (parameter->isBoolean() && !isLv2())
        {
            EXPECT_TRUE (expected == 0.0f || expected == 1.0f) << parameter->getName (100);
        }
    }
}

// Nothing inside the loaded plug-in binary (our code or the framework's wrapper) touches the heap
// on the audio thread while it processes, across switches and at odd block sizes. The count covers
// the host's own side too, so the message loop runs between blocks as a host's message thread
// would: JUCE's LV2 host queues the plug-in's reports for it and grows the queue when nobody reads
// it. The switches here keep the latency: a new latency is reported through the framework's
// message queue, which allocates when it posts.
TEST_P (HostedPluginTest, ProcessingAllocatesNothingInsideTheHostedBinary)
{
    if (!testing_support::ScopedAllocationCount::isAvailable())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    set (*plugin, "Resonance Suppress", 0.5f);
    set (*plugin, "Harshness", 0.5f);
    runSilence (*plugin);
    runSilence (*plugin);

    juce::Random random (4);
    const char* switches[] = {"Widener Mode", "Resonance Delta Monitor", "Width"};
    long allocations = 0;
    for (int block = 0; block < 120; ++block)
    {
        if (block % 10 == 5)
        {
            const auto pick = random.nextInt ((int) std::size (switches) + 1);
            auto* parameter = pick < (int) std::size (switches) ? parameterNamed (*plugin, switches[pick]) : plugin->getBypassParameter();
            parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        }
        auto buffer = noiseBlock (random, 1 + 2 * random.nextInt (blockSize / 2));
        juce::MidiBuffer midi;
        testing_support::ScopedAllocationCount count;
        plugin->processBlock (buffer, midi);
        allocations += count.count();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    EXPECT_EQ (allocations, 0);
    plugin->releaseResources();
}

// Opening the plug-in's window needs a display (the tests run under a virtual one when the build
// finds xvfb-run). JUCE's own LV2 host embeds the view with window-manager properties that a bare
// virtual display lacks, so the LV2 view is left to real hosts; its presence is checked above.
TEST_P (HostedPluginTest, OpensItsEditor)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "no display";
    if (juce::String (GetParam()) == "LV2")
        GTEST_SKIP() << "JUCE's LV2 host needs a window manager to embed a view";
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 696);
    editor.reset();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values ("VST3", "LV2"));
