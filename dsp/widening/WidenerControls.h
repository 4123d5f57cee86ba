#pragma once

#include "WidenerChunk.h"
#include "WidenerSettings.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** The widener's continuous controls, each ramped linearly over 25 ms towards its setting. The
    modes advance every one of them by one step per sample, except the low-mono cutoff, which the
    widener advances once per block to retune its crossovers. */
class WidenerControls
{
public:
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    /** Sets the ramp length for a rate in Hz and jumps every control to its setting. */
    void prepare (double sampleRate, const WidenerSettings& settings) noexcept;
    /** Starts a ramp towards each setting that changed. Real-time safe. */
    void setTargets (const WidenerSettings& settings) noexcept;
    /** Jumps the width to 0 and the trim to unity, so that widening fades in when it resumes. */
    void jumpToBypass() noexcept;

    /** The values of every per-sample control at each sample of a chunk. */
    struct ChunkValues
    {
        ChunkSamples width, depth, bodyWidth, presenceWidth, transientProtect, motion, monoSafety, trimGain;
    };
    /** Advances every control but the low-mono cutoff by numSamples (at most maxChunkSamples) steps
        and writes the value of each step: exactly what a getNextValue per sample returns. Real-time safe. */
    void advance (ChunkValues& values, int numSamples) noexcept;

    /** Linear output gain of a trim in dB; -100 dB or less is silence. */
    static float trimDbToGain (float trimDb) noexcept { return juce::Decibels::decibelsToGain (trimDb); }

    /** Advances the low-mono cutoff by numSamples steps at once and returns it in Hz. Real-time safe. */
    float advanceLowMonoHz (int numSamples) noexcept { return lowMonoHz.skip (numSamples); }
    /** The width the ramp is heading for, 0..1. Real-time safe. */
    float getTargetWidth() const noexcept { return width.getTargetValue(); }

    /** Length of every ramp in seconds. */
    static constexpr double rampSeconds = 0.025;

private:
    Smoothed width, depth, lowMonoHz, bodyWidth, presenceWidth, transientProtect, motion, monoSafety, trimGain;

    template <typename Visit>
    void forEach (const WidenerSettings& settings, Visit&& visit) noexcept;
};
} // namespace corvane
