/*
 * Stores a render as three ints (magic, channel count, sample count), then each channel's samples
 * rounded to gridStep and written as zig-zag varint differences from the previous sample, all
 * gzipped. read reverses this in the same channel-then-sample order, restarting the running value
 * at zero for each channel. A read that hits a bad header, out-of-range counts or a truncated
 * stream yields nothing rather than a partial buffer.
 */
#include "tests/GoldenFile.h"

#include <cmath>

namespace
{
constexpr juce::uint32 magic = 0x31475643; // "CVG1"
constexpr int maxChannels = 64, maxSamples = 1 << 24;

// Zig-zag, then seven bits per byte: small differences of either sign take one to three bytes.
void writeVarInt (juce::OutputStream& out, juce::int64 value)
{
    // Zig-zag maps 0, -1, 1, -2 to 0, 1, 2, 3, so small values of either sign stay small.
    auto bits = ((juce::uint64) value << 1) ^ (juce::uint64) (value >> 63);
    while (bits >= 0x80)
    {
        // Seven bits at a time, high bit meaning more follow; 300 becomes 0xAC then 0x02.
        out.writeByte ((char) ((bits & 0x7f) | 0x80));
        bits >>= 7;
    }
    out.writeByte ((char) bits);
}

std::optional<juce::int64> readVarInt (juce::InputStream& in)
{
    juce::uint64 bits = 0;
    // At most ten bytes fit 64 bits; a longer run of continuation bytes is rejected.
    for (int shift = 0; shift < 64; shift += 7)
    {
        if (in.isExhausted())
            return std::nullopt;
        const auto byte = (juce::uint8) in.readByte();
        bits |= (juce::uint64) (byte & 0x7f) << shift;
        // The final byte ends the value; undoing zig-zag turns 3 back into -2.
        if ((byte & 0x80) == 0)
            return (juce::int64) (bits >> 1) ^ -(juce::int64) (bits & 1);
    }
    return std::nullopt;
}
} // namespace

bool GoldenFile::write (const juce::File& file, const juce::AudioBuffer<float>& buffer)
{
    juce::MemoryOutputStream raw;
    raw.writeInt ((int) magic);
    raw.writeInt (buffer.getNumChannels());
    raw.writeInt (buffer.getNumSamples());
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        juce::int64 previous = 0;
        for (int n = 0; n < buffer.getNumSamples(); ++n)
        {
            // On a grid of 2^-20, 0.5 becomes 524288.
            const auto onGrid = (juce::int64) std::llround (buffer.getSample (ch, n) / gridStep);
            writeVarInt (raw, onGrid - previous);
            previous = onGrid;
        }
    }

    juce::TemporaryFile temporary (file);
    {
        // The scope closes the gzip stream, declared after the file stream and so destroyed first,
        // before the file is replaced.
        juce::FileOutputStream out (temporary.getFile());
        if (!out.openedOk())
            return false;
        juce::GZIPCompressorOutputStream zipped (out, 9);
        zipped.write (raw.getData(), raw.getDataSize());
    }
    // The target changes only here, once the whole file is written.
    return temporary.overwriteTargetFileWithTemporary();
}

std::optional<juce::AudioBuffer<float>> GoldenFile::read (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (!in.openedOk())
        return std::nullopt;
    juce::GZIPDecompressorInputStream unzipped (in);
    if ((juce::uint32) unzipped.readInt() != magic)
        return std::nullopt;
    const auto numChannels = unzipped.readInt();
    const auto numSamples = unzipped.readInt();
    // Checked before allocating, so a damaged header cannot ask for more than 64 channels of 2^24
    // samples.
    if (numChannels < 0 || numChannels > maxChannels || numSamples < 0 || numSamples > maxSamples)
        return std::nullopt;

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::int64 onGrid = 0;
        for (int n = 0; n < numSamples; ++n)
        {
            const auto difference = readVarInt (unzipped);
            if (!difference)
                return std::nullopt;
            onGrid += *difference;
            buffer.setSample (ch, n, (float) ((double) onGrid * gridStep));
        }
    }
    return buffer;
}
