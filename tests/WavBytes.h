#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace test_files
{
/** A 16-bit PCM WAV whose data chunk claims `claimedBytes` and is followed by `numSamples`
    interleaved samples from `sampleAt`: the claim may be more than the data, as in a cut or lying file. */
inline juce::MemoryBlock pcm16WavBytes (int numChannels, int sampleRate, juce::uint32 claimedBytes, int numSamples,
                                        const std::function<short (int)>& sampleAt)
{
    juce::MemoryOutputStream wav;
    wav.write ("RIFF", 4);
    wav.writeInt ((int) (36 + claimedBytes));
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1); // PCM
    wav.writeShort ((short) numChannels);
    wav.writeInt (sampleRate);
    wav.writeInt ((int) (juce::uint32) ((juce::int64) sampleRate * numChannels * 2)); // hostile layouts overflow 32 bits
    wav.writeShort ((short) (numChannels * 2));
    wav.writeShort (16);
    wav.write ("data", 4);
    wav.writeInt ((int) claimedBytes);
    for (int n = 0; n < numSamples; ++n)
        wav.writeShort (sampleAt (n));
    return wav.getMemoryBlock();
}
} // namespace test_files
