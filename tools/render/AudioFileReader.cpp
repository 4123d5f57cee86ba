/*
 * Opens audio through libsndfile's virtual I/O, so any seekable juce::InputStream can be decoded.
 * Before decoding, it checks the stream's first bytes and uses DataChunkLocator to note whether a
 * WAV or AIFF data chunk claims more bytes than the file holds. open() runs its steps in a fixed
 * order: check the first bytes, measure truncation, rewind, open in the library, then check the
 * format and header. A reader is returned only if every step passed. read() deinterleaves through
 * a reusable buffer, and on a short read noteEndOfAudio() decides whether the audio was truncated
 * or damaged.
 */
#include "tools/render/AudioFileReader.h"

#include "tools/render/DataChunkLocator.h"

#include <cstring>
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
    // Any whence other than SEEK_CUR or SEEK_END is treated as an offset from 0. The check refuses
    // a target below zero or one past the largest sf_count_t. For example, SEEK_CUR at 100 with
    // offset -200 returns -1 and does not move.
    const auto base = whence == SEEK_CUR ? stream.getPosition() : whence == SEEK_END ? stream.getTotalLength()
                                                                                     : 0;
    if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base)
        return -1;
    stream.setPosition (base + offset);
    // Reports the position the stream ended at, not the one that was requested.
    return stream.getPosition();
}

sf_count_t streamRead (void* destination, sf_count_t count, void* userData)
{
    // juce::InputStream::read takes an int, so each request is clamped to between 0 and INT_MAX
    // bytes. The library counts what comes back as the bytes delivered, and a negative result
    // becomes 0.
    const auto chunk = (int) juce::jlimit ((sf_count_t) 0, (sf_count_t) std::numeric_limits<int>::max(), count);
    return juce::jmax (0, streamOf (userData).read (destination, chunk));
}

sf_count_t refuseWrite (const void*, sf_count_t, void*)
{
    // The reader opens in SFM_READ only; answering 0 reports that nothing was written.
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
    // A null handle is used because format info needs no open file. Any failure or missing name
    // gives "unknown", so a description can always be built.
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
        return "unknown";
    return juce::String::fromUTF8 (info.name);
}

bool idIs (const char* bytes, const char* expected)
{
    return std::memcmp (bytes, expected, 4) == 0;
}

// The containers the help names, told by their first bytes before any decoder sees the stream:
// decoders of other formats accept almost any bytes, talk on standard error and make up audio.
bool startsLikeListedFormat (juce::InputStream& stream)
{
    char head[12]{};
    // A stream shorter than 12 bytes cannot hold a container id, a size and a form type, so it is
    // refused.
    if (!stream.setPosition (0) || stream.read (head, 12) != 12)
        return false;
    const auto* form = head + 8;
    if ((idIs (head, "RIFF") || idIs (head, "RIFX") || idIs (head, "RF64") || idIs (head, "BW64")) && idIs (form, "WAVE"))
        return true;
    if (idIs (head, "FORM") && (idIs (form, "AIFF") || idIs (form, "AIFC")))
        return true;
    if (idIs (head, "fLaC") || idIs (head, "OggS"))
        return true;

    // Some taggers put an ID3 tag before a FLAC stream: ten bytes of header, then its size in
    // seven-bit bytes.
    if (std::memcmp (head, "ID3", 3) != 0)
        return false;
    // Bytes 6 to 9 hold the tag size, seven bits per byte, most significant first. For example, 00
    // 00 02 01 gives 2*128 + 1 = 257 bytes, so "fLaC" is looked for at offset 267.
    const auto* size = reinterpret_cast<const juce::uint8*> (head + 6);
    const auto tagBytes = ((juce::int64) (size[0] & 0x7f) << 21) | ((size[1] & 0x7f) << 14) | ((size[2] & 0x7f) << 7) | (size[3] & 0x7f);
    char magic[4]{};
    // The ten header bytes are not included in the size, hence 10 + tagBytes.
    return stream.setPosition (10 + tagBytes) && stream.read (magic, 4) == 4 && idIs (magic, "fLaC");
}

bool isListedFormat (int format)
{
    // The first-bytes check only recognised containers; this checks what the library actually
    // found. Ogg passes only when it holds Vorbis.
    switch (format & SF_FORMAT_TYPEMASK)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_FLAC:
        return true;
    case SF_FORMAT_OGG:
        return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS;
    default:
        return false;
    }
}

juce::String measureTruncation (juce::InputStream& stream)
{
    // Only WAV and AIFF files give a chunk; for FLAC and Ogg this stays empty and the end is
    // judged while reading.
    const auto chunk = DataChunkLocator::find (stream);
    // For example, a data chunk at offset 44 that declares 384000 bytes in a 192044-byte file
    // gives present = 192000, so a clause is returned. An offset past the end gives 0.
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
    // The reader already owns the stream, so returning nullptr on any failure below frees it.
    if (!startsLikeListedFormat (*reader->stream))
    {
        error = "not a WAV, AIFF, FLAC or Ogg Vorbis file";
        return nullptr;
    }
    // Measured on the raw header before opening, because the library quietly shortens a data chunk
    // that claims more bytes than exist.
    reader->truncation = measureTruncation (*reader->stream);
    // DataChunkLocator leaves the stream at an unspecified position, so it must be rewound before
    // libsndfile reads the header.
    reader->stream->setPosition (0);

    SF_VIRTUAL_IO io{streamLength, streamSeek, streamRead, refuseWrite, streamTell};
    SF_INFO info{};
    // The stream is the user data passed back to every callback; ownership stays with the reader.
    reader->file = sf_open_virtual (&io, SFM_READ, &info, reader->stream.get());
    if (reader->file == nullptr)
    {
        error = "not an audio file in a format this tool reads (" + juce::String::fromUTF8 (sf_strerror (nullptr)) + ")";
        return nullptr;
    }
    // Stored before the check so that the refusal message can describe the format the library
    // found.
    reader->format = info.format;
    if (!isListedFormat (info.format))
    {
        error = "its audio is " + reader->getFormatDescription() + ", not WAV, AIFF, FLAC or Ogg Vorbis";
        return nullptr;
    }
    // Refused here, so the rate and channel count the getters report are always positive.
    if (info.channels < 1 || info.samplerate <= 0 || info.frames < 0)
    {
        error = "its header describes no playable audio";
        return nullptr;
    }

    reader->sampleRate = info.samplerate;
    reader->numChannels = info.channels;
    // FLAC may leave its total at zero, meaning "unknown", and a damaged Ogg hides it; the library
    // then reports the largest count there is.
    if (info.frames != SF_COUNT_MAX)
        reader->lengthInFrames = info.frames;
    return reader;
}

juce::String AudioFileReader::getFormatDescription() const
{
    return formatName (format & SF_FORMAT_TYPEMASK) + ", " + formatName (format & SF_FORMAT_SUBMASK);
}

int AudioFileReader::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    // A request larger than the destination, or a negative one, is clamped to between 0 and the
    // buffer's length.
    numFrames = juce::jlimit (0, destination.getNumSamples(), numFrames);
    const auto samplesNeeded = (size_t) numFrames * (size_t) numChannels;
    // The buffer only grows, so reading blocks of the same size allocates only once.
    if (interleaved.size() < samplesNeeded)
        interleaved.resize (samplesNeeded);

    const auto got = (int) juce::jmax ((sf_count_t) 0, sf_readf_float (file, interleaved.data(), numFrames));
    // File channels beyond the buffer's are decoded and dropped. Buffer channels beyond the file's
    // are left untouched.
    const auto channelsKept = juce::jmin (numChannels, destination.getNumChannels());
    for (int ch = 0; ch < channelsKept; ++ch)
    {
        auto* out = destination.getWritePointer (ch);
        for (int n = 0; n < got; ++n)
            out[n] = interleaved[(size_t) n * (size_t) numChannels + (size_t) ch];
    }

    framesRead += got;
    // A short read is the only sign that the audio has ended, so the reason is worked out here.
    if (got < numFrames)
        noteEndOfAudio();
    return got;
}

void AudioFileReader::noteEndOfAudio()
{
    // The library's own complaint is recorded whatever the length checks below conclude.
    if (sf_error (file) != SF_ERR_NO_ERROR)
        readError = juce::String::fromUTF8 (sf_strerror (file));
    // There is nothing more to add when the header already showed truncation, when no length was
    // declared, or when every declared frame arrived.
    if (!truncation.isEmpty() || !lengthInFrames || framesRead >= *lengthInFrames)
        return;

    // Audio that ends early with the file read to its end was cut off; with bytes still unread the
    // decoder stopped on damage inside a complete file.
    if (stream->isExhausted())
        truncation = "its header declares " + juce::String (*lengthInFrames) + " frames, the audio ends after " + juce::String (framesRead);
    else
        readError = "its audio is damaged after " + juce::String (framesRead) + " of the " + juce::String (*lengthInFrames) + " frames its header declares";
}
