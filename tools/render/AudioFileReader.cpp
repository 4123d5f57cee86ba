#include "tools/render/AudioFileReader.h"

#include "tools/render/DataChunkLocator.h"

#include <sndfile.h>

namespace
{
// libsndfile reaches the stream only through these, with the stream as its user data.
juce::InputStream& streamOf (void* userData)
{
    return *static_cast<juce::InputStream*> (userData);
}

sf_count_t streamLength (void* userData)
{
    return streamOf (userData).getTotalLength();
}

sf_count_t streamSeek (sf_count_t offset, int whence, void* userData)
{
    auto& stream = streamOf (userData);
    const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? stream.getTotalLength()
                                                                                     : 0;
    if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base)
        return -1;
    stream.setPosition (base + offset);
    return stream.getPosition();
}

sf_count_t streamRead (void* destination, sf_count_t count, void* userData)
{
    const auto chunk = (int) juce::jlimit ((sf_count_t) 0, (sf_count_t) std::numeric_limits<int>::max(), count);
    return juce::jmax (0, streamOf (userData).read (destination, chunk));
}

sf_count_t refuseWrite (const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t streamTell (void* userData)
{
    return streamOf (userData).getPosition();
}

juce::String formatName (int format)
{
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
        return "unknown";
    return juce::String::fromUTF8 (info.name);
}

juce::String measureTruncation (juce::InputStream& stream)
{
    const auto chunk = DataChunkLocator::find (stream);
    const auto present = chunk ? juce::jmax ((juce::int64) 0, stream.getTotalLength() - chunk->offset) : 0;
    if (!chunk || chunk->declaredBytes <= present)
        return {};
    return "its header declares " + juce::String (chunk->declaredBytes) + " bytes of audio, the file holds " + juce::String (present);
}
} // namespace

AudioFileReader::AudioFileReader (std::unique_ptr<juce::InputStream> source)
    : stream (std::move (source)) {}

AudioFileReader::~AudioFileReader()
{
    if (file != nullptr)
        sf_close (file);
}

std::unique_ptr<AudioFileReader> AudioFileReader::open (std::unique_ptr<juce::InputStream> source, juce::String& error)
{
    if (source == nullptr)
    {
        error = "cannot open it";
        return nullptr;
    }

    std::unique_ptr<AudioFileReader> reader (new AudioFileReader (std::move (source)));
    reader->truncation = measureTruncation (*reader->stream);
    reader->stream->setPosition (0);

    SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, refuseWrite, streamTell};
    SF_INFO info{};
    reader->file = sf_open_virtual (&io, SFM_READ, &info, reader->stream.get());
    if (reader->file == nullptr)
    {
        error = "not an audio file in a format this tool reads (" + juce::String::fromUTF8 (sf_strerror (nullptr)) + ")";
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0)
    {
        error = "its header describes no playable audio";
        return nullptr;
    }

    reader->format = info.format;
    reader->sampleRate = info.samplerate;
    reader->numChannels = info.channels;
    reader->lengthInFrames = info.frames;
    return reader;
}

juce::String AudioFileReader::getFormatDescription() const
{
    return formatName (format & SF_FORMAT_TYPEMASK) + ", " + formatName (format & SF_FORMAT_SUBMASK);
}

int AudioFileReader::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    numFrames = juce::jlimit (0, destination.getNumSamples(), numFrames);
    const auto samplesNeeded = (size_t) numFrames * (size_t) numChannels;
    if (interleaved.size() < samplesNeeded)
        interleaved.resize (samplesNeeded);

    const auto got = (int) juce::jmax ((sf_count_t) 0, sf_readf_float (file, interleaved.data(), numFrames));
    const auto channelsKept = juce::jmin (numChannels, destination.getNumChannels());
    for (int ch = 0; ch < channelsKept; ++ch)
    {
        auto* out = destination.getWritePointer (ch);
        for (int n = 0; n < got; ++n)
            out[n] = interleaved[(size_t) n * (size_t) numChannels + (size_t) ch];
    }

    framesRead += got;
    if (got < numFrames)
        noteEndOfAudio();
    return got;
}

void AudioFileReader::noteEndOfAudio()
{
    if (sf_error (file) != SF_ERR_NO_ERROR)
        readError = juce::String::fromUTF8 (sf_strerror (file));
    if (truncation.isEmpty() && framesRead < lengthInFrames)
        truncation = "its header declares " + juce::String (lengthInFrames) + " frames, the audio ends after " + juce::String (framesRead);
}
