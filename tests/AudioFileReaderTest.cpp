#include "tests/WavBytes.h"
#include "tools/render/AudioFileReader.h"

#include <gtest/gtest.h>

// The reader takes bytes from memory through the same path as from a file, which is how hostile
// inputs reach it in the fuzz target.
namespace
{
juce::MemoryBlock wavBytes (int frames, juce::uint32 claimedBytes)
{
    return test_files::pcm16WavBytes (1, 44100, claimedBytes, frames, [] (int n) { return (short) (n * 7); });
}

std::unique_ptr<AudioFileReader> openBytes (const juce::MemoryBlock& bytes, juce::String& error)
{
    // An empty block is read in place: copying it would hand memcpy a null pointer.
    auto stream = bytes.isEmpty() ? std::make_unique<juce::MemoryInputStream> (nullptr, 0, false)
                                  : std::make_unique<juce::MemoryInputStream> (bytes, true);
    return AudioFileReader::open (std::move (stream), error);
}

// Reads everything in blocks of 100 frames; returns the frame count.
int readAll (AudioFileReader& reader)
{
    juce::AudioBuffer<float> block (reader.getNumChannels(), 100);
    int total = 0;
    while (auto got = reader.read (block, 100))
        total += got;
    return total;
}
} // namespace

// A complete file reads in full with its samples; a cut-off one is reported at once.
TEST (AudioFileReaderTest, ReadsCompleteDataAndReportsWhatIsMissing)
{
    struct Case
    {
        int frames;
        juce::uint32 claimedBytes;
        bool truncated;
    };
    for (const auto& c : {Case{1000, 2000, false}, Case{1000, 4000, true}, Case{1000, 0xffffffffu, true}, Case{1000, 1000, false}})
    {
        SCOPED_TRACE (c.claimedBytes);
        juce::String error;
        auto reader = openBytes (wavBytes (c.frames, c.claimedBytes), error);
        ASSERT_NE (reader, nullptr) << error;
        EXPECT_EQ (reader->getSampleRate(), 44100.0);
        EXPECT_EQ (reader->getTruncation().isNotEmpty(), c.truncated) << reader->getTruncation();

        juce::AudioBuffer<float> first (1, 3);
        ASSERT_EQ (reader->read (first, 3), 3);
        EXPECT_EQ (first.getSample (0, 2), 14.0f / 32768.0f);
        EXPECT_EQ (readAll (*reader) + 3, (int) juce::jmin ((juce::uint32) c.frames, c.claimedBytes / 2));
    }
}

// Damaged and hostile bytes are refused or read without crashing: every prefix of a valid file
// and the file with any one byte of its header set to 0xff.
TEST (AudioFileReaderTest, HostileBytesNeverCrash)
{
    const auto valid = wavBytes (64, 128);
    for (size_t size = 0; size <= valid.getSize(); ++size)
    {
        juce::String error;
        if (auto reader = openBytes (juce::MemoryBlock (valid.getData(), size), error))
            EXPECT_LE (readAll (*reader), 64);
        else
            EXPECT_TRUE (error.isNotEmpty());
    }
    for (size_t index = 0; index < 44; ++index)
    {
        auto damaged = valid;
        damaged[index] = (char) 0xff;
        juce::String error;
        if (auto reader = openBytes (damaged, error))
            readAll (*reader);
    }
}
