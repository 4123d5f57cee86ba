#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where the audio data of a WAV or AIFF file lies and how long its header says it is. The audio
    library trusts the bytes that are there and quietly shortens a data chunk that claims more; this
    reads the claim itself so that a cut-off file can be told from a complete one. */
class DataChunkLocator
{
public:
    /** The audio data as the header declares it: where it starts and how many bytes it claims. */
    struct DataChunk
    {
        juce::int64 offset = 0;
        juce::int64 declaredBytes = 0;
    };

    /** Walks the chunk headers of a RIFF, RIFX, RF64 or BW64 WAVE file or of an AIFF or AIFC file
        up to the data chunk, however many chunks come before it. Nothing for other formats, for a
        header too damaged to walk, or when the file ends before a data chunk. Reads only chunk
        headers, in time proportional to their number; leaves the stream at an unspecified position. */
    static std::optional<DataChunk> find (juce::InputStream& stream);

private:
    struct ChunkHeader
    {
        char id[4]{};
        juce::uint32 size = 0;
    };

    static std::optional<DataChunk> walkChunks (juce::InputStream& stream, bool bigEndian, const char* dataId, bool hasSize64);
    static std::optional<ChunkHeader> readChunkHeader (juce::InputStream& stream, juce::int64 position, bool bigEndian);
};
