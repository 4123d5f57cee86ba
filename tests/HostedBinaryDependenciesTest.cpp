#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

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

        juce::ChildProcess ldd;
        ASSERT_TRUE (ldd.start (juce::StringArray{"ldd", binary}));
        const auto libraries = ldd.readAllProcessOutput();
        ASSERT_TRUE (ldd.waitForProcessToFinish (30000));
        ASSERT_EQ (ldd.getExitCode(), 0u) << libraries;
        ASSERT_TRUE (libraries.contains ("libc.so")) << libraries; // ldd really listed the dependencies

        for (const auto* library : audioFileLibraries)
            EXPECT_FALSE (libraries.contains (library)) << library << " in\n"
                                                        << libraries;
    }
}
