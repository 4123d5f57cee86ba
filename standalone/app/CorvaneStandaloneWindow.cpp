/*
 * Extends the framework's stand-alone window with preset entries in its options menu.
 * buttonClicked builds the menu afresh each time; createPresetMenu numbers factory presets from
 * 1000 and user preset files from 2000 and records the listed files. handleOptionsMenuResult maps
 * a chosen number back to a preset, the save dialog or the framework's own handler. Loading passes
 * a preset's bytes to the processor's setStateInformation. Saving asks for a name and confirms
 * before overwriting a user file. Dialogs and menus call back through SafePointers, so a window
 * that has closed ignores them.
 */
#include "standalone/app/CorvaneStandaloneWindow.h"

namespace
{
// The framework's own items keep its numbers, which handleMenuResult understands.
enum MenuItem
{
    audioSettings = 1,
    saveState = 2,
    loadState = 3,
    resetState = 4,
    // The ranges lie above the framework's numbers; factory ids stay apart from user ids only
    // while there are fewer than 1000 factory presets.
    savePresetItem = 100,
    firstFactoryPreset = 1000,
    firstUserPreset = 2000
};
} // namespace

CorvaneStandaloneWindow::CorvaneStandaloneWindow (const juce::String& title, juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (title,
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (
                                        juce::ResizableWindow::backgroundColourId),
                                    settings, false)
{
}

void CorvaneStandaloneWindow::applyState (const juce::MemoryBlock& state)
{
    // Nothing happens when the window has no processor.
    if (auto* processor = getAudioProcessor())
        processor->setStateInformation (state.getData(), (int) state.getSize());
}

juce::PopupMenu CorvaneStandaloneWindow::createPresetMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Factory");
    int id = firstFactoryPreset;
    for (const auto& preset : FactoryPresets::all())
        menu.addItem (id++, preset.name);

    menu.addSectionHeader ("Yours (" + presets.getUserFolder().getFullPathName() + ")");
    // Kept so that handleOptionsMenuResult maps an id to the same file the menu showed, even if
    // the folder changes while the menu is open.
    listedUserPresets = presets.userPresetFiles();
    if (listedUserPresets.isEmpty())
        menu.addItem (firstUserPreset, "none saved yet", false);
    id = firstUserPreset;
    for (const auto& file : listedUserPresets)
        menu.addItem (id++, file.getFileNameWithoutExtension());
    return menu;
}

void CorvaneStandaloneWindow::buttonClicked (juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addSubMenu ("Presets", createPresetMenu());
    menu.addItem (savePresetItem, "Save as preset...");
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    // The menu returns asynchronously: the result is dropped if the window has been deleted, and 0
    // means the menu was dismissed.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer (this)] (int result)
                        {
        if (safeThis != nullptr && result != 0)
            safeThis->handleOptionsMenuResult (result); });
}

void CorvaneStandaloneWindow::handleOptionsMenuResult (int result)
{
    const auto factoryCount = (int) FactoryPresets::all().size();
    // The user range is tested first, so ids from 2000 never reach the factory branch. For
    // example, 2003 loads listedUserPresets[3]; an id past either list falls through to the
    // framework's handler.
    if (result >= firstUserPreset && result - firstUserPreset < listedUserPresets.size())
        loadPreset (listedUserPresets[result - firstUserPreset].getFullPathName());
    else if (result >= firstFactoryPreset && result - firstFactoryPreset < factoryCount)
        loadPreset (FactoryPresets::all()[(size_t) (result - firstFactoryPreset)].name);
    else if (result == savePresetItem)
        askForPresetName();
    else if (result == resetState)
    {
        // The framework replaces the processor with a new one.
        jackSession.setProcessor (nullptr);
        handleMenuResult (result);
        // Hands the new processor to the JACK session keeper, which was detached first so that it
        // held no processor while the framework swapped it.
        jackSession.setProcessor (getAudioProcessor());
    }
    else
        handleMenuResult (result);
}

void CorvaneStandaloneWindow::loadPreset (const juce::String& nameOrFile)
{
    juce::MemoryBlock state;
    // On failure a warning is shown and the current state stays as it was.
    if (const auto loaded = presets.loadState (nameOrFile, state); loaded.failed())
        showProblem ("Cannot load the preset", loaded.getErrorMessage());
    else
        applyState (state);
}

void CorvaneStandaloneWindow::askForPresetName()
{
    // The modal manager owns the dialog and calls back before it deletes it; the window may be gone.
    auto* dialog = new juce::AlertWindow ("Save as preset",
                                          "Name the preset. It goes to " + presets.getUserFolder().getFullPathName() + ".",
                                          juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", {}, "Name:");
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer (this), dialog] (int button)
                                                                  {
                                 // Button 1 is Save. The trimmed name then still goes through the
                                 // overwrite check in savePreset.
                                 if (safeThis != nullptr && button == 1)
                                     safeThis->savePreset (dialog->getTextEditorContents ("name").trim(), false); }),
                             true);
}

void CorvaneStandaloneWindow::savePreset (const juce::String& name, bool replaceExisting)
{
    auto* processor = getAudioProcessor();
    if (processor == nullptr)
        return;

    // Only a non-empty name that is not a factory preset's and matches an existing user file asks
    // for confirmation. Any other name goes straight to presets.save, whose result reports the
    // problem.
    if (!replaceExisting && PresetLibrary::findFactoryPreset (name) == nullptr && name.isNotEmpty() && presets.userFileFor (name).existsAsFile())
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle ("Replace the preset?")
                                          .withMessage ("A preset named \"" + name + "\" already exists.")
                                          .withButton ("Replace")
                                          .withButton ("Cancel")
                                          .withAssociatedComponent (this),
                                      [safeThis = juce::Component::SafePointer (this), name] (int button)
                                      {
                                          // Replace returns 1, and the second call passes true so
                                          // the question is not asked again.
                                          if (safeThis != nullptr && button == 1)
                                              safeThis->savePreset (name, true);
                                      });
        return;
    }

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    // The processor's current state is written; a failure is shown once and not retried.
    if (const auto saved = presets.save (name, state); saved.failed())
        showProblem ("Cannot save the preset", saved.getErrorMessage());
}

void CorvaneStandaloneWindow::showProblem (const juce::String& title, const juce::String& message)
{
    // Asynchronous, so the caller carries on while the warning is open.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}
