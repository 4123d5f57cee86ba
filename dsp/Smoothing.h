#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

/** ifTrue when condition holds, else ifFalse, picked by bit mask rather than by a jump: envelope
    followers compare against noisy input every sample, where a branch is mispredicted about half of
    the time. Returns one of the two values unchanged. Real-time safe. */
inline float pickWithoutBranch (bool condition, float ifTrue, float ifFalse) noexcept
{
    std::uint32_t whenTrue, whenFalse;
    std::memcpy (&whenTrue, &ifTrue, sizeof (float));
    std::memcpy (&whenFalse, &ifFalse, sizeof (float));
    const auto mask = 0u - (std::uint32_t) condition;
    const auto picked = (whenTrue & mask) | (whenFalse & ~mask);
    float result;
    std::memcpy (&result, &picked, sizeof (float));
    return result;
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

/** The cubic ease x^2 (3 - 2x): 0 at 0, 1 at 1, flat at both ends. No clamping. Real-time safe. */
inline float smoothstep (float x) noexcept
{
    return x * x * (3.0f - 2.0f * x);
}
} // namespace corvane
