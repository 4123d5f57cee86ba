#include "processor/FactoryPresets.h"

#include <iostream>

// Writes the factory presets' state files into a folder (presets/ by default), each saved by the
// processor itself. Run it after changing the table and commit the files it writes.
namespace
{
bool writePreset (const FactoryPresets::Preset& preset, const juce::File& folder)
{
    const auto target = folder.getChildFile (FactoryPresets::fileNameFor (preset));
    const auto state = FactoryPresets::stateFor (preset);
    if (state.isEmpty())
    {
        std::cerr << "corvane-presets: '" << preset.name << "' names an unknown parameter" << std::endl;
        return false;
    }

    // Written beside the target and then renamed, so a failed run never leaves half a preset.
    juce::TemporaryFile temporary (target);
    if (!temporary.getFile().replaceWithData (state.getData(), state.getSize()) || !temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "corvane-presets: cannot write '" << target.getFullPathName() << "'" << std::endl;
        return false;
    }
    std::cout << target.getFullPathName() << std::endl;
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc > 2)
    {
        std::cerr << "usage: corvane-presets [FOLDER]" << std::endl;
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc == 2 ? argv[1] : "presets");
    if (!folder.createDirectory())
    {
        std::cerr << "corvane-presets: cannot create folder '" << folder.getFullPathName() << "'" << std::endl;
        return 1;
    }

    for (const auto& preset : FactoryPresets::all())
        if (!writePreset (preset, folder))
            return 1;
    return 0;
}
