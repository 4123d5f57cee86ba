#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Loads the plug-ins from the folders an install put them in, as a host scanning its search path
// finds them. The install test names the folders in CORVANE_VST3_SEARCH_DIR and CORVANE_LV2_SEARCH_DIR;
// without them there is nothing installed to check.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

struct InstalledPluginCase
{
    const char* formatName;
    const char* searchDirVariable;
};

// Keeps the test names CTest shows stable and readable.
void PrintTo (const InstalledPluginCase& c, std::ostream* os)
{
    *os << c.formatName;
}

struct HostedInstalledPluginTest : ::testing::TestWithParam<InstalledPluginCase>
{
};
} // namespace

TEST_P (HostedInstalledPluginTest, HostFindsLoadsAndRunsTheInstalledPlugin)
{
    const auto searchDir = juce::SystemStats::getEnvironmentVariable (GetParam().searchDirVariable, {});
    if (searchDir.isEmpty())
        GTEST_SKIP() << GetParam().searchDirVariable << " is not set";

    juce::AudioPluginFormatManager manager;
    manager.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : manager.getFormats())
        if (candidate->getName() == GetParam().formatName)
            format = candidate;
    ASSERT_NE (format, nullptr);

    // Only the format object that scanned a folder can instantiate from it, as in a host's scanner.
    // A musician's machine holds other plug-ins too (an LV2 host also scans the system's folders),
    // so ours is picked out by its URI or its name, never by counting.
    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& identifier : format->searchPathsForPlugins (juce::FileSearchPath (searchDir), true, false))
        if (juce::String (GetParam().formatName) != "LV2" || identifier == CORVANE_LV2_URI)
            format->findAllTypesForFile (found, identifier);
    const juce::PluginDescription* ours = nullptr;
    for (const auto* description : found)
        if (description->name == "Corvane")
            ours = description;
    ASSERT_NE (ours, nullptr) << "Corvane not found in " << searchDir;

    juce::String error;
    auto plugin = manager.createPluginInstance (*ours, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;
    plugin->prepareToPlay (sampleRate, blockSize);

    // The default width widens a mono signal: the two output channels come back different.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (5);
    int differing = 0;
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = random.nextFloat() - 0.5f;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            differing += buffer.getSample (0, i) != buffer.getSample (1, i) ? 1 : 0;
    }
    EXPECT_GT (differing, blockSize);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedInstalledPluginTest,
                          ::testing::Values (InstalledPluginCase{"VST3", "CORVANE_VST3_SEARCH_DIR"},
                                             InstalledPluginCase{"LV2", "CORVANE_LV2_SEARCH_DIR"}),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.formatName); });
