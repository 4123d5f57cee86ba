/*
 * Precomputes each quality's phase step per sample and its cosine and sine, which rotate the
 * phasor. Reset restores the start phases, pairing lanes 0 and 1, and lanes 2 and 3.
 */
#include "DelayModulation.h"

namespace corvane
{
void DelayModulation::prepare (double sampleRate, const Phases& startPhases) noexcept
{
    startPhase = startPhases;
    for (const auto quality : {Quality::Live, Quality::Studio})
    {
        // At 48 kHz, Studio steps 0.4461 / 48000, about 9.29e-6 rad per sample.
        const auto step = (quality == Quality::Studio ? studioRadiansPerSecond : liveRadiansPerSecond) / sampleRate;
        rates[(size_t) quality] = {step, std::cos (step), std::sin (step)};
    }
    reset();
}

void DelayModulation::reset() noexcept
{
    phasor.phase = {DoublePair{startPhase[0], startPhase[1]}, DoublePair{startPhase[2], startPhase[3]}};
    phasor.samplesUntilResync = 0; // the next step takes the exact sine of its phase
}
} // namespace corvane
