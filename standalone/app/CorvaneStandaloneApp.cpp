/*
 * Starts the stand-alone application: the constructor points the settings file at the user's
 * config folder, then initialise parses the command line, loads any preset, seeds the input-mute
 * setting and opens the window. Both quit paths save the processor state before the window is
 * destroyed. A command-line or preset error ends the process with exit status 2, before any window
 * exists.
 */
#include "standalone/app/CorvaneStandaloneApp.h"

#include "standalone/StandaloneOptions.h"

#include <iostream>

namespace
{
constexpr auto muteInputKey = "shouldMuteInput";
}

CorvaneStandaloneApp::CorvaneStandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    appProperties.setStorageParameters (options);
}

const juce::String CorvaneStandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}
const juce::String CorvaneStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}
bool CorvaneStandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}
void CorvaneStandaloneApp::anotherInstanceStarted (const juce::String&) {}

void CorvaneStandaloneApp::initialise (const juce::String&)
{
    const auto options = StandaloneOptions::parse (getCommandLineParameterArray());
    if (options.error.isNotEmpty())
        return quitWithError (options.error + "\nTry 'corvane --help'.");
    if (options.showHelp)
    {
        std::cout << StandaloneOptions::usage() << std::flush;
        return quit();
    }

    juce::MemoryBlock presetState;
    // The preset is read before the window is built, so a bad name or file quits without opening
    // one; the bytes are applied once the window's processor exists.
    if (options.preset.isNotEmpty())
        if (const auto loaded = PresetLibrary().loadState (options.preset, presetState); loaded.failed())
            return quitWithError (loaded.getErrorMessage());

    auto* settings = appProperties.getUserSettings();
    // The key is written only when it is absent, so a mute the player chose is kept; false makes
    // the very first start play the input.
    if (!settings->containsKey (muteInputKey))
        settings->setValue (muteInputKey, false);

    mainWindow = std::make_unique<CorvaneStandaloneWindow> (getApplicationName(), settings);
    if (!presetState.isEmpty())
        mainWindow->applyState (presetState);
    mainWindow->setVisible (true);
}

void CorvaneStandaloneApp::quitWithError (const juce::String& message)
{
    std::cerr << "corvane: " << message << std::endl;
    // Exit status 2 marks a command-line or preset error.
    setApplicationReturnValue (2);
    quit();
}

void CorvaneStandaloneApp::shutdown()
{
    // Every way out keeps the sound, Ctrl-C in a terminal included, not only the close button.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void CorvaneStandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // Returns true when a dialog was open. The quit is then retried after 100 ms through the app
    // instance, which is looked up again because it may be gone by then, until no dialog remains.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        juce::Timer::callAfterDelay (100, []
                                     {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit(); });
    else
        quit();
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new CorvaneStandaloneApp();
}
