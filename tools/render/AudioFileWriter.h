#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>
#include <vector>

struct sf_private_tag;
class AtomicFileOutputStream;

/** Encodes audio block by block through libsndfile into a stream: WAV as 16-bit or 24-bit PCM or
    32-bit float, or FLAC as 16-bit or 24-bit, chosen by the file name's extension. A WAV that may
    outgrow the 4 GB that its sizes can describe is written as RF64 instead. Integer formats clip
    what lies beyond full scale rather than let it wrap around. */
class AudioFileWriter
{
public:
    enum class Container
    {
        wav,
        flac
    };
    enum class Encoding
    {
        pcm16,
        pcm24,
        float32
    };

    /** The container a file name asks for (.wav, .wave, .flac, any case), if it is one of ours. */
    static std::optional<Container> containerFor (const juce::File& file);
    /** The encoding used when none is asked for: 32-bit float for WAV, 24-bit for FLAC. */
    static Encoding defaultEncoding (Container container);
    /** Whether the container can hold the encoding (FLAC holds no floats). */
    static bool canHold (Container container, Encoding encoding);

    /** Starts a file in the stream, or returns nullptr and sets `error`. `expectedFrames` picks
        between WAV and RF64; of unknown length, a WAV is written as RF64 that becomes a plain WAV
        when it is small enough. The stream must outlive the writer. */
    static std::unique_ptr<AudioFileWriter> open (AtomicFileOutputStream& stream, Container container, Encoding encoding,
                                                  double sampleRate, int numChannels, std::optional<juce::int64> expectedFrames,
                                                  juce::String& error);

    /** Closes an unfinished file; call finish() to learn whether a file was completed. */
    ~AudioFileWriter();

    /** Appends the first `numSamples` frames of the buffer's channels. False once anything failed. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Completes the headers and hands the last bytes to the stream. Empty on success, else why not. */
    juce::String finish();

private:
    AudioFileWriter (AtomicFileOutputStream& target, int channels);

    AtomicFileOutputStream& stream;
    sf_private_tag* file = nullptr;
    int numChannels = 0;
    std::vector<float> interleaved;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (AudioFileWriter)
};
