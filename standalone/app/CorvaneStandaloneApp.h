#pragma once

#include "standalone/app/CorvaneStandaloneWindow.h"

/** The stand-alone app: the framework's application shell with a guitarist's defaults. The input
    plays from the first start (the framework mutes it against feedback, which would leave a
    guitar effect silent) until the player mutes it, a choice the settings file then keeps; the
    command line takes a preset (`corvane --preset NAME-or-FILE`) and `--help`. */
class CorvaneStandaloneApp : public juce::JUCEApplication
{
public:
    /** Keeps the settings where the framework's shell keeps them: ~/.config/Corvane.settings. */
    CorvaneStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String&) override;

    /** Reads the command line, then opens the window, or prints the usage or a problem and quits. */
    void initialise (const juce::String& commandLine) override;
    /** Saves the state, closes the window and writes the settings file. */
    void shutdown() override;
    /** Saves the state and quits once no dialog is open. */
    void systemRequestedQuit() override;

private:
    void quitWithError (const juce::String& message);

    juce::ApplicationProperties appProperties;
    std::unique_ptr<CorvaneStandaloneWindow> mainWindow;
};
