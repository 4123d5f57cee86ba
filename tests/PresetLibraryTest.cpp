/*
 * Tests the preset library, which saves processor state as ".corvane" files in a folder and loads
 * presets by name, file name or path. Each fixture test gets a new library over a "presets" child
 * of a temporary file's path. The helpers round-trip one width value through a processor's state:
 * stateWithWidth saves it and widthIn restores it and reads it back, so tests can tell presets
 * apart by width. ScopedEnvironment sets XDG_DATA_HOME for a single case.
 */
#include "standalone/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Sets an environment variable for one scope and puts the old value back. */
struct ScopedEnvironment
{
    // A null value unsets the variable for the scope instead of setting it.
    ScopedEnvironment (const char* nameIn, const char* value)
        : name (nameIn)
    {
        if (const auto* old = std::getenv (name))
            previous = old;
        if (value != nullptr)
            setenv (name, value, 1);
        else
            unsetenv (name);
    }
    ~ScopedEnvironment()
    {
        // A previous value that was set but empty cannot be told apart from an absent one here, so
        // the variable ends up unset in both cases.
        if (previous.isNotEmpty())
            setenv (name, previous.toRawUTF8(), 1);
        else
            unsetenv (name);
    }
    const char* name;
    juce::String previous;
};

// A fresh processor is used, so the saved state differs from the defaults only in width.
juce::MemoryBlock stateWithWidth (float width)
{
    CorvaneAudioProcessor processor;
    processor.setParameterRawValue ("width", width);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

float widthIn (const juce::MemoryBlock& state)
{
    CorvaneAudioProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    return processor.parameters.getRawParameterValue ("width")->load();
}

struct PresetLibraryFixture : ::testing::Test
{
    // The library creates the presets folder beneath the scratch path, so that whole tree is
    // removed here.
    ~PresetLibraryFixture() override { scratch.getFile().deleteRecursively(); }

    juce::TemporaryFile scratch;
    juce::File folder = scratch.getFile().getChildFile ("presets");
    // Declared after folder, so member initialisation order gives the library a folder that is
    // already set.
    PresetLibrary library{folder};
};
} // namespace

TEST (PresetLibraryTest, UserFolderFollowsXdgDataHomeAsTheInstallerDoes)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    struct Case
    {
        const char* dataHome;
        juce::File expected;
    };
    // Three cases: unset falls back to the home directory, an absolute value is used as the base,
    // and a relative value falls back as if unset.
    for (const auto& c : {Case{nullptr, home.getChildFile (".local/share/corvane/presets")},
                          Case{"/tmp/elsewhere", juce::File ("/tmp/elsewhere/corvane/presets")},
                          // A relative value is not a valid base directory and is ignored.
                          Case{"relative/data", home.getChildFile (".local/share/corvane/presets")}})
    {
        ScopedEnvironment environment ("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ (PresetLibrary::defaultUserFolder(), c.expected) << (c.dataHome != nullptr ? c.dataHome : "unset");
    }
}

TEST_F (PresetLibraryFixture, FindsFactoryPresetsByNameInAnyCase)
{
    // Index 2 requires at least three factory presets.
    const auto& preset = FactoryPresets::all()[2];
    // The three spellings are exact, lower case, and upper case padded with spaces, so lookup must
    // ignore case and trim whitespace.
    for (const auto& name : {juce::String (preset.name), juce::String (preset.name).toLowerCase(),
                             " " + juce::String (preset.name).toUpperCase() + " "})
    {
        juce::MemoryBlock state;
        ASSERT_TRUE (library.loadState (name, state).wasOk()) << name;
        EXPECT_EQ (state, FactoryPresets::stateFor (preset)) << name;
    }
}

TEST_F (PresetLibraryFixture, SavedPresetLoadsByNameByFileNameAndByPath)
{
    ASSERT_TRUE (library.save ("My Crunch", stateWithWidth (0.9f)).wasOk());
    const auto file = folder.getChildFile ("My Crunch.corvane");
    ASSERT_TRUE (file.existsAsFile());

    for (const auto& nameOrFile : {juce::String ("My Crunch"), juce::String ("My Crunch.corvane"), file.getFullPathName()})
    {
        juce::MemoryBlock state;
        ASSERT_TRUE (library.loadState (nameOrFile, state).wasOk()) << nameOrFile;
        EXPECT_FLOAT_EQ (widthIn (state), 0.9f) << nameOrFile;
    }
}

TEST_F (PresetLibraryFixture, SavingAgainReplacesThePreset)
{
    ASSERT_TRUE (library.save ("Lead", stateWithWidth (0.2f)).wasOk());
    ASSERT_TRUE (library.save ("Lead", stateWithWidth (0.7f)).wasOk());
    juce::MemoryBlock state;
    ASSERT_TRUE (library.loadState ("Lead", state).wasOk());
    EXPECT_FLOAT_EQ (widthIn (state), 0.7f);
    // Exactly one child file shows the second save overwrote "Lead.corvane" rather than adding a
    // second file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 1);
}

TEST_F (PresetLibraryFixture, SaveRefusesNamesThatAreNotAPresetOfTheUsersOwn)
{
    // Refused names: empty, whitespace only, a leading dot, forward or back slashes, and a
    // plain-looking name that the test also expects to be rejected.
    for (const auto* name : {"", "   ", ".hidden", "sub/dir", "back\\slash", "clean wide rhythm"})
    {
        EXPECT_TRUE (library.save (name, stateWithWidth (0.5f)).failed()) << name;
        // A refused save must leave no file behind: either the folder does not exist yet, or it
        // holds no files.
        EXPECT_FALSE (folder.exists() && folder.getNumberOfChildFiles (juce::File::findFiles) > 0) << name;
    }
}

TEST_F (PresetLibraryFixture, ListsTheUsersPresetsSortedWithoutTheInstalledFactoryCopies)
{
    for (const auto* name : {"Verse 10", "Verse 2", "Ambient"})
        ASSERT_TRUE (library.save (name, stateWithWidth (0.5f)).wasOk());
    // The installer puts the factory presets into the same folder; other files are not presets.
    folder.getChildFile (FactoryPresets::fileNameFor (FactoryPresets::all()[0])).replaceWithData ("x", 1);
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");

    juce::StringArray names;
    for (const auto& file : library.userPresetFiles())
        names.add (file.getFileNameWithoutExtension());
    // The order is natural rather than lexical: "Verse 2" comes before "Verse 10".
    EXPECT_EQ (names, juce::StringArray ({"Ambient", "Verse 2", "Verse 10"}));
}

TEST_F (PresetLibraryFixture, LoadFailsWithAMessageForUnknownNamesAndForeignFiles)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto foreign = folder.getChildFile ("Foreign.corvane");
    foreign.replaceWithText ("not a saved state");

    struct Case
    {
        juce::String nameOrFile;
        juce::String messagePart;
    };
    // An unknown name fails with a message naming the searched folder, a file with unreadable
    // content reports that it holds no state, and a missing path reports that it is not a file.
    for (const auto& c : {Case{"No Such Sound", folder.getFullPathName()}, Case{"Foreign", "holds no Corvane state"},
                          Case{"/nonexistent/x.corvane", "not a file"}})
    {
        juce::MemoryBlock state;
        const auto result = library.loadState (c.nameOrFile, state);
        ASSERT_TRUE (result.failed()) << c.nameOrFile;
        EXPECT_TRUE (result.getErrorMessage().contains (c.messagePart)) << result.getErrorMessage();
    }
}
