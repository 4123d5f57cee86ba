#include "tools/render/DataChunkLocator.h"

#include <cstring>

namespace
{
// Chunk headers are read through a buffer this large, so that a file of many tiny chunks costs no
// more to walk than to read.
constexpr int walkBufferBytes = 1 << 16;
// RF64 stores the real data size in its ds64 chunk and writes this into the 32-bit field.
constexpr juce::uint32 sizeInDs64 = 0xffffffffu;

bool idIs (const char* id, const char* expected)
{
    return std::memcmp (id, expected, 4) == 0;
}
} // namespace

std::optional<DataChunkLocator::DataChunk> DataChunkLocator::find (juce::InputStream& source)
{
    juce::BufferedInputStream stream (&source, walkBufferBytes, false);
    char head[12]{};
    if (!stream.setPosition (0) || stream.read (head, 12) != 12)
        return std::nullopt;

    const auto* form = head + 8;
    if (idIs (form, "WAVE"))
    {
        if (idIs (head, "RIFF"))
            return walkChunks (stream, false, "data", false);
        if (idIs (head, "RIFX"))
            return walkChunks (stream, true, "data", false);
        if (idIs (head, "RF64") || idIs (head, "BW64"))
            return walkChunks (stream, false, "data", true);
    }
    if (idIs (head, "FORM") && (idIs (form, "AIFF") || idIs (form, "AIFC")))
        return walkChunks (stream, true, "SSND", false);
    return std::nullopt;
}

std::optional<DataChunkLocator::DataChunk> DataChunkLocator::walkChunks (juce::InputStream& stream, bool bigEndian,
                                                                         const char* dataId, bool hasSize64)
{
    // Every chunk moves the walk at least 8 bytes on, so it ends at the data chunk or at the end of
    // the file, however many chunks come first: a limit on their number would let a file hide a
    // lying data chunk behind it.
    juce::int64 position = 12;
    std::optional<juce::int64> size64;
    for (;;)
    {
        const auto header = readChunkHeader (stream, position, bigEndian);
        if (!header)
            return std::nullopt;

        if (hasSize64 && idIs (header->id, "ds64") && header->size >= 16)
        {
            juce::uint8 sizes[16]{};
            if (stream.read (sizes, 16) != 16)
                return std::nullopt;
            size64 = (juce::int64) juce::ByteOrder::littleEndianInt64 (sizes + 8);
        }
        if (idIs (header->id, dataId))
        {
            const auto declared = (hasSize64 && header->size == sizeInDs64 && size64) ? *size64 : (juce::int64) header->size;
            return DataChunk{position + 8, juce::jmax ((juce::int64) 0, declared)};
        }
        // Chunks are padded to an even length.
        position += 8 + (juce::int64) header->size + (header->size & 1u);
    }
}

std::optional<DataChunkLocator::ChunkHeader> DataChunkLocator::readChunkHeader (juce::InputStream& stream, juce::int64 position, bool bigEndian)
{
    juce::uint8 bytes[8]{};
    if (position > stream.getTotalLength() - 8 || !stream.setPosition (position) || stream.read (bytes, 8) != 8)
        return std::nullopt;

    ChunkHeader header;
    std::memcpy (header.id, bytes, 4);
    header.size = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + 4) : juce::ByteOrder::littleEndianInt (bytes + 4);
    return header;
}
