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
    for (auto& lane : memory)
        lane.fill (0.0f);
    writeIndex = 0;
    phase = {DoublePair{resetPhase[0], resetPhase[1]}, DoublePair{resetPhase[2], resetPhase[3]}};
    samplesUntilResync = 0; // the next sample takes the exact sine of its phase
}

void ModulatedFractionalDelay::resync() noexcept
{
    for (size_t half = 0; half < 2; ++half)
        for (int lane = 0; lane < 2; ++lane)
        {
            sinPhase[half][lane] = std::sin (phase[half][lane]);
            cosPhase[half][lane] = std::cos (phase[half][lane]);
        }
    samplesUntilResync = resyncInterval;
}

// The read positions depend only on the modulation, so they are worked out for the whole chunk
// first, away from the memory traffic of writing and reading.
void ModulatedFractionalDelay::process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay,
                                        int numSamples) noexcept
{
    std::array<ReadPosition, maxChunkSamples> positions;
    for (int n = 0; n < numSamples; ++n)
        positions[(size_t) n] = nextReadPosition ((writeIndex + n) & mask, modDepths[(size_t) n], quality, baseDelay);

    if (quality == Quality::Studio)
        writeAndReadChunk<Interpolation::cubic> (lanes, positions, numSamples);
    else
        writeAndReadChunk<Interpolation::linear> (lanes, positions, numSamples);
}

template <ModulatedFractionalDelay::Interpolation interpolation>
void ModulatedFractionalDelay::writeAndReadChunk (ChunkLanes& lanes, const std::array<ReadPosition, maxChunkSamples>& positions,
                                                  int numSamples) noexcept
{
    for (size_t n = 0; n < (size_t) numSamples; ++n)
        lanes[n] = writeAndRead<interpolation> (lanes[n], positions[n]);
}
} // namespace corvane
