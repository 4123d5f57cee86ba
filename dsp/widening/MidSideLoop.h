#pragma once

#include "WidenerChunk.h"
#include "WidenerControls.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** A chunk of a block as a widener mode sees it: the input's mid and side, which the mode
    overwrites with the output's, and the values of the controls at each of its samples. */
struct MidSideChunk
{
    int numSamples = 0;
    ChunkSamples mid, side;
    WidenerControls::ChunkValues controls;
};

/** Hands the block to step a chunk at a time, the controls advanced one step per sample, and writes
    the (mid +- side) x trim that step leaves in the chunk back in place. A single channel counts as
    L = R, and only it is written. Real-time safe. */
template <typename ChunkStep>
void forEachMidSideChunk (juce::AudioBuffer<float>& buffer, WidenerControls& controls, ChunkStep&& step) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : left;
    const auto writesRight = buffer.getNumChannels() > 1;

    MidSideChunk chunk;
    for (int start = 0; start < buffer.getNumSamples(); start += maxChunkSamples)
    {
        chunk.numSamples = std::min (maxChunkSamples, buffer.getNumSamples() - start);
        for (int n = 0; n < chunk.numSamples; ++n)
        {
            chunk.mid[(size_t) n] = 0.5f * (left[start + n] + right[start + n]);
            chunk.side[(size_t) n] = 0.5f * (left[start + n] - right[start + n]);
        }
        controls.advance (chunk.controls, chunk.numSamples);

        step (chunk);

        const auto& trim = chunk.controls.trimGain;
        for (int n = 0; n < chunk.numSamples; ++n)
            left[start + n] = (chunk.mid[(size_t) n] + chunk.side[(size_t) n]) * trim[(size_t) n];
        if (writesRight)
            for (int n = 0; n < chunk.numSamples; ++n)
                right[start + n] = (chunk.mid[(size_t) n] - chunk.side[(size_t) n]) * trim[(size_t) n];
    }
}
} // namespace corvane
