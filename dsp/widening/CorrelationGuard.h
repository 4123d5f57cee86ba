#pragma once

#include "dsp/Smoothing.h"
#include <algorithm>
#include <cmath>

namespace corvane
{
/** Watches the correlation of the output pair and pulls the synthetic side back when it drifts
    towards negative correlation, so that the widened guitar still folds down to mono. Serves both
    widener modes. */
class CorrelationGuard
{
public:
    /** Sets the averaging and gain times for a rate in Hz, then resets. Real-time safe. */
    void prepare (double sampleRate) noexcept;
    /** Forgets the averaged powers and opens the gain fully. Real-time safe. */
    void reset() noexcept;

    /** Takes one output pair (before the guard) and moves the gain. Real-time safe. */
    void update (float left, float right, float monoSafety) noexcept
    {
        onePoleStep (crossPower, averagingCoeff, left * right);
        onePoleStep (leftPower, averagingCoeff, left * left);
        onePoleStep (rightPower, averagingCoeff, right * right);
        limitTrackersTogether (maxTrackedPower, std::max (leftPower, rightPower), crossPower, leftPower, rightPower);
        const auto correlation = crossPower / (std::sqrt (leftPower * rightPower) + powerFloor);

        const auto threshold = thresholdSlope * monoSafety + thresholdAtSafety0;
        const auto target = correlation < threshold ? std::clamp (1.0f - gainSlope * (threshold - correlation), gainFloor, 1.0f) : 1.0f;
        onePoleStep (guardGain, target < guardGain ? fallCoeff : riseCoeff, target);
    }

    /** Gain on the synthetic side, gainFloor..1. Real-time safe. */
    float gain() const noexcept { return guardGain; }

    /** The guard acts below a correlation of -0.65 at mono safety 0, rising to 0.10 at mono safety 1. */
    static constexpr float thresholdAtSafety0 = -0.65f, thresholdSlope = 0.75f;
    /** Gain lost per unit of correlation below the threshold. */
    static constexpr float gainSlope = 1.6f;
    /** Never below 5 % of the synthetic side: the image narrows but stays alive. */
    static constexpr float gainFloor = 0.05f;
    /** Averaging time of the three powers, and the gain's fall and rise times, in ms. */
    static constexpr double averagingMs = 45.0, fallMs = 12.0, riseMs = 180.0;

private:
    static constexpr float powerFloor = 1e-12f; // keeps silence from dividing by zero

    float averagingCoeff = 0.0f, fallCoeff = 0.0f, riseCoeff = 0.0f;
    float crossPower = 0.0f, leftPower = 0.0f, rightPower = 0.0f;
    float guardGain = 1.0f;
};
} // namespace corvane
