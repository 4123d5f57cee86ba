#pragma once

#include <cmath>

namespace corvane
{
/** Coefficient of a one-pole smoother with the given time constant in ms. Not for the audio loop. */
inline float onePoleCoefficient (double sampleRate, double timeMs) noexcept
{
    // Single precision on purpose: the smoothing times were tuned with these exact float values.
    return std::exp (-1.0f / (float) (sampleRate * timeMs * 0.001));
}

/** Moves value one step towards target with coefficient k (y = k y + (1 - k) x). Real-time safe. */
inline void onePoleStep (float& value, float k, float target) noexcept
{
    value = k * value + (1.0f - k) * target;
}

/** Highest power the ratio trackers (correlation guard, side-to-mid limiter) hold: +6 dBFS RMS. */
inline constexpr float maxTrackedPower = 4.0f;
/** Highest level the transient envelopes hold: +12 dBFS. */
inline constexpr float maxTrackedLevel = 4.0f;

/** Scales trackers whose ratio is what they measure down together once the loudest exceeds the
    ceiling: the ratio stays as it was, but after a burst far above full scale they follow new
    material within a few time constants instead of seconds. Trackers that overflowed restart from
    silence. Below the ceiling (any real signal) nothing changes. Real-time safe. */
template <typename... Trackers>
inline void limitTrackersTogether (float ceiling, float loudest, Trackers&... trackers) noexcept
{
    if (loudest <= ceiling)
        return;

    const auto scale = std::isfinite (loudest) ? ceiling / loudest : 0.0f;
    ((trackers = std::isfinite (trackers) ? trackers * scale : 0.0f), ...);
}
} // namespace corvane
