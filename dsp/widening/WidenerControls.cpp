/*
 * Ramps the widener's controls. prepare jumps all nine controls to their settings, setTargets
 * starts a ramp only where a setting moved, and advance fills a chunk with per-sample values for
 * the eight controls the modes read per sample. The output trim is ramped as linear gain, not in
 * dB. prepare must run before the other calls, because it sets each ramp's length for the rate.
 */
#include "WidenerControls.h"

#include <algorithm>

namespace corvane
{
namespace
{
// A target within float tolerance of the current one leaves a running ramp alone. JUCE 8's smoother
// does this itself; older versions compare exactly, so the tolerance is applied here.
void setTarget (WidenerControls::Smoothed& smoothed, float target) noexcept
{
#if JUCE_MAJOR_VERSION < 8
    // The tolerance is one float epsilon relative to the larger magnitude, with the smallest
    // normal float as an absolute floor near zero. A target of 1.0 against a current 1.0000001
    // starts no ramp, and non-finite values always go through.
    const auto current = smoothed.getTargetValue();
    const auto difference = std::abs (target - current);
    const auto tolerance = std::numeric_limits<float>::epsilon() * std::max (std::abs (target), std::abs (current));
    if (std::isfinite (target) && std::isfinite (current) && (difference <= std::numeric_limits<float>::min() || difference <= tolerance))
        return;
#endif
    smoothed.setTargetValue (target);
}

// A control at rest (the usual case) fills its chunk without stepping sample by sample.
void nextValues (WidenerControls::Smoothed& smoothed, ChunkSamples& values, int numSamples) noexcept
{
    // A control at rest fills the chunk with its target, which equals its current value once the
    // ramp has ended.
    if (!smoothed.isSmoothing())
    {
        std::fill_n (values.begin(), numSamples, smoothed.getTargetValue());
        return;
    }
    for (int n = 0; n < numSamples; ++n)
        values[(size_t) n] = smoothed.getNextValue();
}
} // namespace

template <typename Visit>
void WidenerControls::forEach (const WidenerSettings& s, Visit&& visit) noexcept
{
    visit (width, s.width);
    visit (depth, s.depth);
    visit (lowMonoHz, s.lowMonoHz);
    visit (bodyWidth, s.bodyWidth);
    visit (presenceWidth, s.presenceWidth);
    visit (transientProtect, s.transientProtect);
    visit (motion, s.motion);
    visit (monoSafety, s.monoSafety);
    visit (trimGain, trimDbToGain (s.outputTrimDb));
}

void WidenerControls::prepare (double sampleRate, const WidenerSettings& settings) noexcept
{
    forEach (settings, [sampleRate] (Smoothed& smoothed, float value)
             {
        // At 48 kHz, 25 ms gives ramps of 1200 steps.
        smoothed.reset (sampleRate, rampSeconds);
        smoothed.setCurrentAndTargetValue (value); });
}

void WidenerControls::setTargets (const WidenerSettings& settings) noexcept
{
    forEach (settings, [] (Smoothed& smoothed, float value)
             { setTarget (smoothed, value); });
}

void WidenerControls::advance (ChunkValues& values, int numSamples) noexcept
{
    nextValues (width, values.width, numSamples);
    nextValues (depth, values.depth, numSamples);
    nextValues (bodyWidth, values.bodyWidth, numSamples);
    nextValues (presenceWidth, values.presenceWidth, numSamples);
    nextValues (transientProtect, values.transientProtect, numSamples);
    nextValues (motion, values.motion, numSamples);
    nextValues (monoSafety, values.monoSafety, numSamples);
    nextValues (trimGain, values.trimGain, numSamples);
}

void WidenerControls::jumpToBypass() noexcept
{
    // The other controls keep their values and their running ramps.
    width.setCurrentAndTargetValue (0.0f);
    trimGain.setCurrentAndTargetValue (1.0f);
}
} // namespace corvane
