#pragma once

#include "processor/FactoryPresets.h"

#include <juce_core/juce_core.h>

/** The presets a player picks from in the stand-alone app: the factory presets and the state files
    in the user's preset folder, which is also where "save as preset" writes. Message thread. */
class PresetLibrary
{
public:
    /** $XDG_DATA_HOME/corvane/presets, or ~/.local/share/corvane/presets when that is unset, the
        folder the installer puts the factory presets in. */
    static juce::File defaultUserFolder();

    /** A library over the given user folder, which need not exist yet. */
    explicit PresetLibrary (juce::File userFolder = defaultUserFolder());

    /** The user folder this library reads and writes. */
    const juce::File& getUserFolder() const noexcept { return userFolder; }

    /** The state files in the user folder, sorted by name, without the installed copies of the
        factory presets, which the factory list already offers. */
    juce::Array<juce::File> userPresetFiles() const;

    /** The state of a factory preset (by name, any case), of a preset in the user folder (by name,
        with or without the extension) or of a state file at a path. Fails with a message a player
        can act on when nothing matches or the file holds no saved state. Allocates. */
    juce::Result loadState (const juce::String& nameOrFile, juce::MemoryBlock& state) const;

    /** Writes the state as the named preset into the user folder, creating the folder, replacing a
        preset of that name whole or not at all. Refuses an empty name, a name with a path in it and
        the name of a factory preset. */
    juce::Result save (const juce::String& name, const juce::MemoryBlock& state) const;

    /** Where the user preset of this name lives (or would be saved), with the extension added. */
    juce::File userFileFor (const juce::String& name) const;

    /** The factory preset with this name, any case, or null. */
    static const FactoryPresets::Preset* findFactoryPreset (const juce::String& name);

    /** True when the bytes are a saved state the processor would restore. Allocates. */
    static bool isSavedState (const juce::MemoryBlock& state);

private:
    juce::Result loadFile (const juce::File& file, juce::MemoryBlock& state) const;

    juce::File userFolder;
};
