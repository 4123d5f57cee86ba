#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
// What a command prints, or a failed test when it cannot run.
juce::String outputOf (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start (command))
    {
        ADD_FAILURE() << "cannot run " << command.joinIntoString (" ");
        return {};
    }
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (30000));
    EXPECT_EQ (process.getExitCode(), 0u) << output;
    return output;
}

// The libraries a binary names itself (its NEEDED entries), as the dynamic loader reads them.
juce::StringArray directNeeds (const char* binary)
{
    juce::StringArray needs;
    for (const auto& line : juce::StringArray::fromLines (outputOf ({"objdump", "-p", binary})))
        if (line.trim().startsWith ("NEEDED"))
            needs.add (line.fromFirstOccurrenceOf ("NEEDED", false, false).trim());
    return needs;
}
} // namespace

// The renderer reads and writes audio files through libsndfile and its codecs. The plug-ins and
// the stand-alone app never touch that code, and a host must be able to load them on a machine
// without those libraries: none of the binaries may need them at run time, directly or through
// another library.
TEST (HostedBinaryDependenciesTest, PluginBinariesNeedNoAudioFileLibraries)
{
    const char* binaries[] = {CORVANE_VST3_BINARY, CORVANE_LV2_BINARY, CORVANE_STANDALONE_BINARY};
    const char* audioFileLibraries[] = {"libsndfile", "libvorbis", "libogg", "libopus", "libmp3lame", "libmpg123"};
    for (const auto* binary : binaries)
    {
        SCOPED_TRACE (binary);
        ASSERT_TRUE (juce::File (binary).existsAsFile());
        const auto libraries = outputOf ({"ldd", binary});
        ASSERT_TRUE (libraries.contains ("libc.so")) << libraries; // ldd really listed the dependencies

        for (const auto* library : audioFileLibraries)
            EXPECT_FALSE (libraries.contains (library)) << library << " in\n"
                                                        << libraries;
    }
}

// An installed plug-in loads with what a user's machine has: glibc, the C++ runtime, zlib and a
// desktop's freetype. Anything else (Highway) travels in the bundle next to the binary and is
// found there, never on the system, and the image codecs are linked in.
TEST (HostedBinaryDependenciesTest, PluginBinariesNeedOnlyWhatADesktopHasOrTheirBundleHolds)
{
    const juce::StringArray systemLibraries{"libc.so.6", "libm.so.6", "libdl.so.2", "libpthread.so.0", "librt.so.1",
                                            "ld-linux-x86-64.so.2", "libstdc++.so.6", "libgcc_s.so.1",
                                            "libz.so.1", "libfreetype.so.6"};
    for (const auto* binary : {CORVANE_VST3_BINARY, CORVANE_LV2_BINARY})
    {
        SCOPED_TRACE (binary);
        const auto folder = juce::File (binary).getParentDirectory();
        const auto resolved = juce::StringArray::fromLines (outputOf ({"ldd", binary}));
        for (const auto& library : directNeeds (binary))
        {
            if (systemLibraries.contains (library))
                continue;
            // Anything else must be in the bundle, and the loader must find it there.
            EXPECT_TRUE (folder.getChildFile (library).existsAsFile()) << library << " is not in " << folder.getFullPathName();
            auto foundInBundle = false;
            for (const auto& line : resolved)
                foundInBundle |= line.trim().startsWith (library + " => " + folder.getChildFile (library).getFullPathName());
            EXPECT_TRUE (foundInBundle) << library << " does not resolve inside the bundle:\n"
                                        << resolved.joinIntoString ("\n");
        }
    }
}
