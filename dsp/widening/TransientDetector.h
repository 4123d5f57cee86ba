#pragma once

#include "dsp/Smoothing.h"
#include <algorithm>

namespace corvane
{
/** Compares a fast and a slow envelope of a rectified signal and turns their difference into a
    transient measure between 0 and 1, optionally held with instant rise and slow fall. */
class TransientDetector
{
public:
    /** The four smoothing times in ms; a hold release of 0 makes a detector without hold. */
    struct Times
    {
        double attackMs, releaseMs, slowMs, holdReleaseMs;
    };
    /** Times for the attack of a pick on the whole mid or on one band, held for about 35 ms. */
    static constexpr Times pickAttackTimes{0.7, 18.0, 45.0, 35.0};

    /** Sets the smoothing times for a rate in Hz and resets. Real-time safe. */
    void prepare (double sampleRate, const Times& times) noexcept;
    /** Clears both envelopes and the hold. Real-time safe. */
    void reset() noexcept { fastEnvelope = slowEnvelope = hold = 0.0f; }

    /** One step on a rectified input v >= 0 with the offset e that keeps quiet passages from
        reading as transients; returns the raw measure in [0, 1]. Real-time safe. */
    float step (float v, float offset) noexcept
    {
        onePoleStep (fastEnvelope, pickWithoutBranch (v > fastEnvelope, attackCoeff, releaseCoeff), v);
        onePoleStep (slowEnvelope, slowCoeff, v);
        limitTrackersTogether (maxTrackedLevel, std::max (fastEnvelope, slowEnvelope), fastEnvelope, slowEnvelope);
        return std::clamp ((fastEnvelope - slowEnvelope) / (slowEnvelope + offset), 0.0f, 1.0f);
    }

    /** step(), then the held measure: rises at once, falls with the hold release. Real-time safe. */
    float stepHeld (float v, float offset) noexcept
    {
        const auto t = step (v, offset);
        auto falling = hold;
        onePoleStep (falling, holdReleaseCoeff, t);
        hold = pickWithoutBranch (t > hold, t, falling);
        return hold;
    }

private:
    // Coefficients, from the times: the fast envelope's while the input is above it and while it is
    // not, the slow envelope's, and the hold's while it falls.
    float attackCoeff = 0.0f, releaseCoeff = 0.0f, slowCoeff = 0.0f, holdReleaseCoeff = 0.0f;
    // Signal memory: both envelopes of the rectified input and the held measure (stepHeld only).
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f, hold = 0.0f;
};
} // namespace corvane
