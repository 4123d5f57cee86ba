#include "tests/WavBytes.h"
#include "tools/render/AudioFileReader.h"

#include <gtest/gtest.h>

#include <string_view>

// The reader takes bytes from memory through the same path as from a file, which is how hostile
// inputs reach it in the fuzz target.
namespace
{
juce::MemoryBlock wavBytes (int frames, juce::uint32 claimedBytes)
{
    return test_files::pcm16WavBytes (1, 44100, claimedBytes, frames, [] (int n)
                                      { return (short) (n * 7); });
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

// The walk to the data chunk has no limit on the chunks before it, so no number of them hides a
// data chunk that claims more than the file holds. (The library itself gives up somewhere beyond
// 5,000 chunks, which refuses the file as a whole.)
TEST (AudioFileReaderTest, TruncationIsFoundBehindAnyNumberOfChunks)
{
    for (const auto chunks : {10, 4095, 4096, 5000})
    {
        SCOPED_TRACE (chunks);
        const auto plain = wavBytes (1000, 6000); // claims three times the 2000 bytes present
        juce::MemoryOutputStream wav;
        wav.write (plain.getData(), 36); // RIFF header and fmt chunk
        for (int i = 0; i < chunks; ++i)
            wav.write ("JUNK\0\0\0\0", 8);
        wav.write (static_cast<const char*> (plain.getData()) + 36, plain.getSize() - 36);

        juce::String error;
        auto reader = openBytes (wav.getMemoryBlock(), error);
        ASSERT_NE (reader, nullptr) << error;
        EXPECT_TRUE (reader->getTruncation().contains ("declares 6000 bytes")) << reader->getTruncation();
    }
}

// Only the formats the help names are opened; anything else is refused by its first bytes or by the
// format the library finds, before a decoder can make up audio from it.
TEST (AudioFileReaderTest, FormatsTheHelpDoesNotNameAreRefused)
{
    using namespace std::string_view_literals;
    juce::Random random (5);
    const auto noise = [&random] (std::string_view head, int size)
    {
        juce::MemoryBlock bytes ((size_t) size);
        for (size_t i = 0; i < bytes.getSize(); ++i)
            bytes[i] = (char) random.nextInt (256);
        bytes.copyFrom (head.data(), 0, head.size());
        return bytes;
    };
    juce::MemoryOutputStream au; // Sun AU, half a second of 16-bit mono, claiming 4 GB of data
    for (const auto word : {0x2e736e64, 24, -2, 3, 8000, 1})
        au.writeIntBigEndian (word);
    for (int i = 0; i < 4000; ++i)
        au.writeShortBigEndian ((short) (i * 5));

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        {"au", au.getMemoryBlock()},
        {"mpegFrames", noise ("\xff\xfb\x90\x64"sv, 20000)},
        {"id3BeforeMpeg", noise ("ID3\x03\0\0\0\0\0\0\xff\xfb\x90\x64"sv, 20000)},
        {"riffButNotWave", noise ("RIFF\x10\0\0\0AVI "sv, 2000)},
        {"text", juce::MemoryBlock ("hello, world, this is not audio", 31)},
    };
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_EQ (openBytes (c.bytes, error), nullptr) << c.name;
        EXPECT_TRUE (error.contains ("WAV, AIFF, FLAC or Ogg Vorbis")) << c.name << ": " << error;
    }
}
