/*
 * Encodes float audio through libsndfile's virtual I/O into an AtomicFileOutputStream that the
 * caller owns. open() builds the libsndfile format code from the container, the encoding and
 * whether the expected length could outgrow a plain WAV. It checks that code, then opens the
 * stream with clipping turned on. write() interleaves each block into a reusable buffer and keeps
 * the first failure in error. finish() closes the file, which completes the headers, and reports
 * the first failure from writing, the stream or closing.
 */
#include "tools/render/AudioFileWriter.h"

#include "tools/common/AtomicFileOutputStream.h"

#include <sndfile.h>
#include <utility>

namespace
{
AtomicFileOutputStream& streamOf (void* userData)
{
    return *static_cast<AtomicFileOutputStream*> (userData);
}

sf_count_t streamLength (void* userData)
{
    return streamOf (userData).getLength();
}

sf_count_t streamSeek (sf_count_t offset, int whence, void* userData)
{
    auto& stream = streamOf (userData);
    const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? stream.getLength()
                                                                                     : 0;
    // A refused move reports -1, which libsndfile takes as a failed seek.
    return stream.setPosition (base + offset) ? stream.getPosition() : -1;
}

// Nothing is read back while writing these formats; a read that happens anyway finds no data.
sf_count_t readNothing (void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t streamWrite (const void* data, sf_count_t count, void* userData)
{
    // A write either succeeds in full or reports 0 bytes; there is no partial count.
    return streamOf (userData).write (data, (size_t) count) ? count : 0;
}

sf_count_t streamTell (void* userData)
{
    return streamOf (userData).getPosition();
}

// A plain WAV describes at most 4 GB; this leaves room for its header.
constexpr juce::int64 largestPlainWavBytes = 0xffffffffLL - (1 << 20);

int bytesPerSample (AudioFileWriter::Encoding encoding)
{
    // float32 is the only remaining case, at 4 bytes per sample.
    return encoding == AudioFileWriter::Encoding::pcm16 ? 2 : encoding == AudioFileWriter::Encoding::pcm24 ? 3
                                                                                                           : 4;
}

// Whether the audio may outgrow a plain WAV; an unknown length may. Divides rather than multiplies,
// so that no length can overflow.
bool mayOutgrowPlainWav (std::optional<juce::int64> frames, int numChannels, AudioFileWriter::Encoding encoding)
{
    // For example, stereo float32 takes 8 bytes per frame, so the limit is (4294967295 - 1048576)
    // / 8 = 536739839 frames. One frame more, or an unknown length, selects RF64.
    return !frames || *frames > largestPlainWavBytes / ((juce::int64) numChannels * bytesPerSample (encoding));
}

int formatCode (AudioFileWriter::Container container, AudioFileWriter::Encoding encoding, bool large)
{
    // The large flag matters only for WAV; FLAC ignores it.
    const auto major = container == AudioFileWriter::Container::flac ? SF_FORMAT_FLAC
                       : large                                       ? SF_FORMAT_RF64
                                                                     : SF_FORMAT_WAV;
    const auto subtype = encoding == AudioFileWriter::Encoding::pcm16   ? SF_FORMAT_PCM_16
                         : encoding == AudioFileWriter::Encoding::pcm24 ? SF_FORMAT_PCM_24
                                                                        : SF_FORMAT_FLOAT;
    return major | subtype;
}
} // namespace

std::optional<AudioFileWriter::Container> AudioFileWriter::containerFor (const juce::File& file)
{
    if (file.hasFileExtension ("wav;wave"))
        return Container::wav;
    if (file.hasFileExtension ("flac"))
        return Container::flac;
    return std::nullopt;
}

AudioFileWriter::Encoding AudioFileWriter::defaultEncoding (Container container)
{
    return container == Container::flac ? Encoding::pcm24 : Encoding::float32;
}

bool AudioFileWriter::canHold (Container container, Encoding encoding)
{
    return !(container == Container::flac && encoding == Encoding::float32);
}

AudioFileWriter::AudioFileWriter (AtomicFileOutputStream& target, int channels)
    : stream (target), numChannels (channels) {}

AudioFileWriter::~AudioFileWriter()
{
    if (file != nullptr)
        sf_close (file);
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::open (AtomicFileOutputStream& stream, Container container, Encoding encoding,
                                                        double sampleRate, int numChannels, std::optional<juce::int64> expectedFrames, juce::String& error)
{
    SF_INFO info{};
    // SF_INFO holds whole hertz, so the rate is rounded. The format is then chosen for at least
    // one channel.
    info.samplerate = juce::roundToInt (sampleRate);
    info.channels = juce::jmax (1, numChannels);
    info.format = formatCode (container, encoding, mayOutgrowPlainWav (expectedFrames, info.channels, encoding));
    // Both tests must pass. canHold refuses FLAC with float32, and libsndfile refuses any
    // combination it cannot write.
    if (!canHold (container, encoding) || sf_format_check (&info) == 0)
    {
        error = "this file format cannot hold the audio";
        return nullptr;
    }

    std::unique_ptr<AudioFileWriter> writer (new AudioFileWriter (stream, numChannels));
    SF_VIRTUAL_IO io{streamLength, streamSeek, readNothing, streamWrite, streamTell};
    // The stream becomes the callbacks' user data; the writer keeps only a reference to it.
    writer->file = sf_open_virtual (&io, SFM_WRITE, &info, &stream);
    if (writer->file == nullptr)
    {
        // A failure reported by the stream names the real cause, such as a full disk, so it is
        // preferred over the library's general message.
        error = stream.getStatus().failed() ? stream.getStatus().getErrorMessage() : juce::String::fromUTF8 (sf_strerror (nullptr));
        return nullptr;
    }

    // Set before any block is written, so every conversion to integer PCM clips rather than wraps.
    sf_command (writer->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Of unknown length, the audio starts as RF64 and becomes a plain WAV if it ends up small enough.
    if (!expectedFrames && container == Container::wav)
        sf_command (writer->file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    return writer;
}

bool AudioFileWriter::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    // A count larger than the block, or a negative one, is clamped to what the block holds.
    numSamples = juce::jlimit (0, block.getNumSamples(), numSamples);
    const auto needed = (size_t) numSamples * (size_t) numChannels;
    if (interleaved.size() < needed)
        interleaved.resize (needed);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // A block with fewer channels than the file repeats its last channel. For example, a mono
        // block written to a stereo file fills both channels.
        const auto* in = block.getReadPointer (juce::jmin (ch, block.getNumChannels() - 1));
        for (int n = 0; n < numSamples; ++n)
            interleaved[(size_t) n * (size_t) numChannels + (size_t) ch] = in[n];
    }

    // Once an error is set, later blocks are still interleaved but not written, so the first
    // failure is the one reported.
    if (error.isEmpty() && sf_writef_float (file, interleaved.data(), numSamples) != numSamples)
        error = stream.getStatus().failed() ? stream.getStatus().getErrorMessage() : juce::String::fromUTF8 (sf_strerror (file));
    return error.isEmpty();
}

juce::String AudioFileWriter::finish()
{
    // file is cleared before closing, so the destructor cannot close it a second time.
    const auto closed = sf_close (std::exchange (file, nullptr));
    // Errors are reported in order of precedence: an earlier write error first, then the stream's
    // status, then the close result.
    if (error.isEmpty() && stream.getStatus().failed())
        error = stream.getStatus().getErrorMessage();
    if (error.isEmpty() && closed != 0)
        error = juce::String::fromUTF8 (sf_error_number (closed));
    return error;
}
