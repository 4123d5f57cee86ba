#pragma once

#include "standalone/JackSessionKeeper.h"
#include "standalone/PresetLibrary.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

// The framework's window and plug-in holder, which its module does not export by itself.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The framework's stand-alone window with the player's additions: the factory and user presets and
    "Save as preset..." in its "Options" menu, and JACK ports that report the latency and come back
    after a server restart. Everything else (device set-up, state files, reset, the window itself)
    is the framework's. */
class CorvaneStandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    /** Opens the audio device, restores the last state and shows the editor, as the framework does. */
    CorvaneStandaloneWindow (const juce::String& title, juce::PropertySet* settings);

    /** Replaces the processor's state with a preset's. */
    void applyState (const juce::MemoryBlock& state);

private:
    void buttonClicked (juce::Button*) override;
    juce::PopupMenu createPresetMenu();
    void handleOptionsMenuResult (int result);
    void loadPreset (const juce::String& nameOrFile);
    void askForPresetName();
    void savePreset (const juce::String& name, bool replaceExisting);
    static void showProblem (const juce::String& title, const juce::String& message);

    JackSessionKeeper jackSession{getDeviceManager(), getAudioProcessor()};
    PresetLibrary presets;
    juce::Array<juce::File> listedUserPresets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneStandaloneWindow)
};
