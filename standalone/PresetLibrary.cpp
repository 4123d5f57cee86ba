/*
 * Resolves a preset name or path to state bytes, and writes named presets. Factory presets come
 * from FactoryPresets, user presets are files with the factory extension in the user folder, and
 * anything else is treated as a path. Every file read is checked by running SavedStateReader
 * against a freshly built processor's parameters. loadState tries factory names first, so a
 * factory name shadows a user file of the same name; userPresetFiles hides such files and save
 * refuses such names.
 */
#include "standalone/PresetLibrary.h"

#include "processor/SavedStateReader.h"
#include "tools/common/AtomicFileOutputStream.h"

namespace
{
// Builds the list for error messages, with each name in quotes and separated by ", ".
juce::String factoryNameList()
{
    juce::StringArray names;
    for (const auto& preset : FactoryPresets::all())
        names.add (juce::String ("\"") + preset.name + "\"");
    return names.joinIntoString (", ");
}
} // namespace

juce::File PresetLibrary::defaultUserFolder()
{
    // Only an absolute value is used; an empty or relative value falls back to ~/.local/share.
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("corvane/presets");
}

PresetLibrary::PresetLibrary (juce::File folder)
    : userFolder (std::move (folder)) {}

const FactoryPresets::Preset* PresetLibrary::findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : FactoryPresets::all())
        if (name.trim().equalsIgnoreCase (preset.name))
            return &preset;
    return nullptr;
}

juce::Array<juce::File> PresetLibrary::userPresetFiles() const
{
    juce::Array<juce::File> files;
    // The search covers the folder's top level only. A file whose base name matches a factory
    // preset is left out.
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, false,
                                                       juce::String ("*") + FactoryPresets::fileExtension))
        if (findFactoryPreset (file.getFileNameWithoutExtension()) == nullptr)
            files.add (file);

    struct ByName
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            // A natural comparison sorts "Preset 2" before "Preset 10".
            return a.getFileName().compareNatural (b.getFileName());
        }
    } byName;
    files.sort (byName);
    return files;
}

juce::File PresetLibrary::userFileFor (const juce::String& name) const
{
    // The extension is added only when the name lacks it in any case, so an upper-case extension
    // is kept as given.
    const auto fileName = name.endsWithIgnoreCase (FactoryPresets::fileExtension) ? name
                                                                                  : name + FactoryPresets::fileExtension;
    return userFolder.getChildFile (fileName);
}

juce::Result PresetLibrary::loadState (const juce::String& nameOrFile, juce::MemoryBlock& state) const
{
    if (const auto* preset = findFactoryPreset (nameOrFile))
    {
        state = FactoryPresets::stateFor (*preset);
        return juce::Result::ok();
    }

    // A name containing '/' skips the user folder and is tried only as a path.
    if (!nameOrFile.containsChar ('/'))
        if (const auto file = userFileFor (nameOrFile.trim()); file.existsAsFile())
            return loadFile (file, state);

    // A relative path resolves against the working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    if (file.existsAsFile())
        return loadFile (file, state);

    return juce::Result::fail ("no preset \"" + nameOrFile + "\": not a factory preset (" + factoryNameList() + "), not in " + userFolder.getFullPathName() + ", and not a file");
}

juce::Result PresetLibrary::loadFile (const juce::File& file, juce::MemoryBlock& state) const
{
    if (!file.loadFileAsData (state))
        return juce::Result::fail ("cannot read " + file.getFullPathName());
    if (!isSavedState (state))
        return juce::Result::fail (file.getFullPathName() + " holds no Corvane state");
    return juce::Result::ok();
}

bool PresetLibrary::isSavedState (const juce::MemoryBlock& state)
{
    // A whole processor is built on each call to supply the parameter layout; a malformed blob
    // makes read return an invalid tree.
    CorvaneAudioProcessor processor;
    return SavedStateReader::read (state.getData(), (int) state.getSize(), processor.parameters).isValid();
}

juce::Result PresetLibrary::save (const juce::String& name, const juce::MemoryBlock& state) const
{
    const auto trimmed = name.trim();
    // Besides empty names, this refuses any name beginning with '.', such as "..".
    if (trimmed.isEmpty() || trimmed.startsWithChar ('.'))
        return juce::Result::fail ("A preset needs a name.");
    // Both separator kinds are refused.
    if (trimmed.containsAnyOf ("/\\"))
        return juce::Result::fail ("A preset name cannot hold a path: \"" + trimmed + "\".");
    // The check uses the trimmed name and ignores case, as findFactoryPreset does.
    if (findFactoryPreset (trimmed) != nullptr)
        return juce::Result::fail ("\"" + trimmed + "\" is a factory preset; choose another name.");

    if (const auto created = userFolder.createDirectory(); created.failed())
        return juce::Result::fail ("cannot create " + userFolder.getFullPathName() + ": " + created.getErrorMessage());

    AtomicFileOutputStream out (userFileFor (trimmed));
    out.write (state.getData(), state.getSize());
    // The Result of commit is what the caller sees; the result of write is not checked.
    return out.commit();
}
