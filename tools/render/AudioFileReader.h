#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;

/** Decodes audio block by block through libsndfile: WAV (with RF64 and WAVE_FORMAT_EXTENSIBLE),
    AIFF, FLAC and Ogg Vorbis, and nothing else: other formats are refused by their first bytes,
    before any decoder sees them, and by the format the library finds. It reads from any seekable
    juce::InputStream, so a file on disk and bytes in memory take exactly the same path, and its
    memory does not depend on the length of the audio.

    Hostile input: the library checks the headers and refuses what it cannot decode. On top of that
    a file is reported as truncated when its WAV or AIFF data chunk claims more bytes than the file
    holds (known on opening), or when any format's stream ends, with the whole file read, before the
    length its header declared (known once reading reaches the end); a stream that ends early with
    bytes left unread is damaged instead. Nothing here trusts a declared length for an allocation. */
class AudioFileReader
{
public:
    /** Opens the stream, or returns nullptr and sets `error` to one line saying why it holds no
        readable audio. The reader owns the stream. */
    static std::unique_ptr<AudioFileReader> open (std::unique_ptr<juce::InputStream> stream, juce::String& error);

    ~AudioFileReader();

    /** Frames per second, as the header states it (more than 0). */
    double getSampleRate() const noexcept { return sampleRate; }
    /** Interleaved channels in the file (1 or more). */
    int getNumChannels() const noexcept { return numChannels; }
    /** Frames the library expects to deliver: the data present, for a truncated WAV or AIFF.
        Nothing when the file does not say, as a FLAC stream may not. */
    std::optional<juce::int64> getLengthInFrames() const noexcept { return lengthInFrames; }
    /** The container and encoding, e.g. "WAV, 24-bit PCM". */
    juce::String getFormatDescription() const;

    /** Reads up to `numFrames` frames (no more than the destination holds) into the destination's
        first channels, one file channel per buffer channel; channels beyond the buffer's are
        dropped. Returns the frames read: fewer than asked only at the end of the audio. */
    int read (juce::AudioBuffer<float>& destination, int numFrames);

    /** Why the audio ends before its header says it should, as a clause such as "its header
        declares 384000 bytes of audio, the file holds 192000"; empty while nothing is known to be
        missing. */
    juce::String getTruncation() const { return truncation; }

    /** The decoder's complaint when reading stopped on damaged data, or a clause such as "its audio
        is damaged after 45056 of the 96000 frames its header declares" when the audio ended early
        with bytes of the file still unread; empty otherwise. */
    juce::String getReadError() const { return readError; }

private:
    AudioFileReader (std::unique_ptr<juce::InputStream> source);
    void noteEndOfAudio();

    std::unique_ptr<juce::InputStream> stream;
    sf_private_tag* file = nullptr;
    int format = 0;
    double sampleRate = 0.0;
    int numChannels = 0;
    std::optional<juce::int64> lengthInFrames;
    juce::int64 framesRead = 0;
    std::vector<float> interleaved;
    juce::String truncation, readError;

    JUCE_DECLARE_NON_COPYABLE (AudioFileReader)
};
