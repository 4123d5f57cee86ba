/*
 * Runs the standalone app's argument parser over a table of argument lists and checks each result
 * for the help flag, a preset name or path, or an error. It also checks that the usage text
 * contains each option and every factory preset's name.
 */
#include "standalone/StandaloneOptions.h"

#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

TEST (StandaloneOptionsTest, ReadsPresetAndHelpAndRefusesTheRest)
{
    struct Case
    {
        juce::StringArray arguments;
        bool help;
        juce::String preset;
        bool refused;
    };
    // An empty preset value is refused whether it comes as a bare flag, an empty "=" or an empty
    // next argument. Unknown options and bare file names are refused too, and each refusal is
    // judged only by a non-empty error.
    const Case cases[]{
        {{}, false, "", false},
        {{"--help"}, true, "", false},
        {{"-h"}, true, "", false},
        {{"--preset", "Clean Wide Rhythm"}, false, "Clean Wide Rhythm", false},
        {{"--preset=/tmp/My Sound.corvane"}, false, "/tmp/My Sound.corvane", false},
        {{"--preset"}, false, "", true},
        {{"--preset="}, false, "", true},
        {{"--preset", ""}, false, "", true},
        {{"--volume", "11"}, false, "", true},
        {{"song.wav"}, false, "", true},
    };
    for (const auto& c : cases)
    {
        const auto options = StandaloneOptions::parse (c.arguments);
        const auto label = c.arguments.joinIntoString (" ");
        EXPECT_EQ (options.showHelp, c.help) << label;
        EXPECT_EQ (options.preset, c.preset) << label;
        EXPECT_EQ (options.error.isNotEmpty(), c.refused) << label;
    }
}

TEST (StandaloneOptionsTest, UsageNamesEveryOptionAndFactoryPreset)
{
    const auto usage = StandaloneOptions::usage();
    for (const auto* text : {"--preset NAME-or-FILE", "--help", "Corvane.settings"})
        EXPECT_TRUE (usage.contains (text)) << text;
    for (const auto& preset : FactoryPresets::all())
        EXPECT_TRUE (usage.contains (preset.name)) << preset.name;
}
