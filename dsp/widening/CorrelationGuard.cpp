/*
 * Turns the averaging, fall and rise times into one-pole coefficients for the rate, then resets so
 * the gain starts fully open.
 */
#include "CorrelationGuard.h"

namespace corvane
{
void CorrelationGuard::prepare (double sampleRate) noexcept
{
    averagingCoeff = onePoleCoefficient (sampleRate, averagingMs);
    fallCoeff = onePoleCoefficient (sampleRate, fallMs);
    riseCoeff = onePoleCoefficient (sampleRate, riseMs);
    reset();
}

void CorrelationGuard::reset() noexcept
{
    crossPower = leftPower = rightPower = 0.0f;
    guardGain = 1.0f;
}
} // namespace corvane
