/*
 * Parses the command line in one pass into a StandaloneOptions value, stopping at the first
 * refused argument. usage builds the help text with the factory preset names read from
 * FactoryPresets.
 */
#include "standalone/StandaloneOptions.h"

#include "processor/FactoryPresets.h"

StandaloneOptions StandaloneOptions::parse (const juce::StringArray& arguments)
{
    StandaloneOptions options;
    // The loop ends at the first error, so the message names the first bad argument, and later
    // ones are not examined.
    for (int i = 0; i < arguments.size() && options.error.isEmpty(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--preset")
        {
            // The next argument is consumed as the value even when it starts with '-'; "--preset"
            // given last or followed by an empty string is refused.
            if (i + 1 < arguments.size() && arguments[i + 1].isNotEmpty())
                options.preset = arguments[++i];
            else
                options.error = "--preset needs a preset name or a file";
        }
        else if (argument.startsWith ("--preset="))
        {
            // Only the first '=' splits, so "--preset=a=b" gives "a=b", and "--preset=" gives an
            // empty value and an error.
            options.preset = argument.fromFirstOccurrenceOf ("=", false, false);
            if (options.preset.isEmpty())
                options.error = "--preset needs a preset name or a file";
        }
        else if (!argument.startsWith ("-psn") && !argument.startsWith ("--display"))
            options.error = "unknown option \"" + argument + "\"";
    }
    return options;
}

juce::String StandaloneOptions::usage()
{
    juce::String factoryNames;
    // Each factory name goes on its own line, indented two spaces.
    for (const auto& preset : FactoryPresets::all())
        factoryNames << "  " << preset.name << "\n";

    return "Usage: corvane [--preset NAME-or-FILE] [--help]\n"
           "\n"
           "Corvane, a stereo widener and resonance tamer for electric guitar, as a stand-alone app.\n"
           "\n"
           "  --preset NAME-or-FILE  start with a preset: a factory preset's name (\"Clean Wide Rhythm\"),\n"
           "                         the name of one of your presets in ~/.local/share/corvane/presets\n"
           "                         ($XDG_DATA_HOME/corvane/presets when that is set), or a state file\n"
           "                         saved with \"Options\" > \"Save current state...\"\n"
           "  --help                 print this and quit\n"
           "\n"
           "Factory presets:\n" +
           factoryNames + "\n"
                          "The app keeps its settings (audio device, input mute, last state) in ~/.config/Corvane.settings.\n";
}
