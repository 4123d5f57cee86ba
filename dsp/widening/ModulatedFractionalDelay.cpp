#include "ModulatedFractionalDelay.h"

#include <cmath>

namespace corvane
{
void ModulatedFractionalDelay::prepare (double newSampleRate, const Phases& startPhases) noexcept
{
    sampleRate = newSampleRate;
    resetPhase = startPhases;
    for (const auto quality : {Quality::Live, Quality::Studio})
    {
        const auto step = radiansPerSecond (quality) / sampleRate;
        rotations[(size_t) quality] = {std::cos (step), std::sin (step)};
    }
    reset();
}

void ModulatedFractionalDelay::reset() noexcept
{
    buffer.fill (BranchLanes{});
    writeIndex = 0;
    phase = resetPhase;
    samplesUntilResync = 0; // the next sample takes the exact sine of its phase
}

void ModulatedFractionalDelay::resync() noexcept
{
    for (size_t lane = 0; lane < phase.size(); ++lane)
    {
        sinPhase[lane] = std::sin (phase[lane]);
        cosPhase[lane] = std::cos (phase[lane]);
    }
    samplesUntilResync = resyncInterval;
}
} // namespace corvane
