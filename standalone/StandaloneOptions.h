#pragma once

#include <juce_core/juce_core.h>

/** What the stand-alone app was asked for on its command line. */
struct StandaloneOptions
{
    /** Print the usage and quit. */
    bool showHelp = false;
    /** The preset to start with (a factory name, a name in the user folder or a file), or empty. */
    juce::String preset;
    /** Why the command line was refused, or empty. */
    juce::String error;

    /** Reads the arguments after the program's name. Options the desktop or the window system pass
        to every application (those starting "-psn" or "--display") are ignored. */
    static StandaloneOptions parse (const juce::StringArray& arguments);

    /** The text `corvane --help` prints. */
    static juce::String usage();
};
