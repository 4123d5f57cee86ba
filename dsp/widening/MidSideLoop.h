#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** What a widener mode's per-sample step hands back: output mid and side, and the trim on both. */
struct MidSideOut
{
    float mid, side, trim;
};

/** Feeds every sample's mid and side to step and writes (mid +- side) x trim back in place. A single
    channel counts as L = R, and only it is written. Real-time safe. */
template <typename SampleStep>
void forEachMidSide (juce::AudioBuffer<float>& buffer, SampleStep&& step) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        const auto inLeft = left[n];
        const auto inRight = right != nullptr ? right[n] : inLeft;
        const auto out = step (0.5f * (inLeft + inRight), 0.5f * (inLeft - inRight));
        left[n] = (out.mid + out.side) * out.trim;
        if (right != nullptr)
            right[n] = (out.mid - out.side) * out.trim;
    }
}
} // namespace corvane
