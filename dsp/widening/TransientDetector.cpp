/*
 * Converts the four times to one-pole coefficients at the given rate and resets; a hold release of
 * 0 gives coefficient 0, so stepHeld returns the raw measure.
 */
#include "TransientDetector.h"

namespace corvane
{
void TransientDetector::prepare (double sampleRate, const Times& times) noexcept
{
    attackCoeff = onePoleCoefficient (sampleRate, times.attackMs);
    releaseCoeff = onePoleCoefficient (sampleRate, times.releaseMs);
    slowCoeff = onePoleCoefficient (sampleRate, times.slowMs);
    holdReleaseCoeff = times.holdReleaseMs > 0.0 ? onePoleCoefficient (sampleRate, times.holdReleaseMs) : 0.0f;
    reset();
}
} // namespace corvane
