#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

/** The presets that ship with the plug-in.

    Each preset is the default state with a few parameters changed, listed in its own unit exactly
    as the host's automation would set it. The state files in presets/ are written from this table
    by the processor itself (tools/corvane-presets), so every one loads in any build of the plug-in
    and in the renderer. */
class FactoryPresets
{
public:
    /** One parameter of a preset: its ID and its value in its own unit. */
    struct Setting
    {
        const char* parameterId;
        float rawValue;
    };

    /** A named set of changes from the default state. */
    struct Preset
    {
        const char* name;
        std::vector<Setting> settings;
    };

    /** Extension of a preset's state file. */
    static constexpr const char* fileExtension = ".corvane";

    /** Every factory preset, in the order a user browses them. */
    static const std::vector<Preset>& all();

    /** The state file's name: the preset's name and the extension. */
    static juce::String fileNameFor (const Preset& preset);

    /** Sets every parameter to its default, then applies the preset's settings. False when a setting
        names no parameter. Message thread. */
    static bool apply (const Preset& preset, CorvaneAudioProcessor& processor);

    /** The state blob a fresh processor saves once the preset is applied; empty when a setting names
        no parameter. Message thread; allocates. */
    static juce::MemoryBlock stateFor (const Preset& preset);
};
