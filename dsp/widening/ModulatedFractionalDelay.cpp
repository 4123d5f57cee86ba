#include "ModulatedFractionalDelay.h"

namespace corvane
{
void ModulatedFractionalDelay::prepare (double newSampleRate, const Phases& startPhases) noexcept
{
    sampleRate = newSampleRate;
    modulation.prepare (sampleRate, startPhases);
    reset();
}

void ModulatedFractionalDelay::reset() noexcept
{
    memory.fill (BranchLanes{});
    writeIndex = 0;
    modulation.reset();
}

void ModulatedFractionalDelay::process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay,
                                        int numSamples) noexcept
{
    // The read positions depend only on the modulation, so they are worked out for the whole
    // chunk first, away from the memory traffic of writing and reading.
    ChunkPositions positions;
    readPositions (modDepths, quality, baseDelay, numSamples, positions);
    if (quality == Quality::Studio)
        writeAndRead<Interpolation::cubic> (lanes, positions, numSamples);
    else
        writeAndRead<Interpolation::linear> (lanes, positions, numSamples);
}

void ModulatedFractionalDelay::readPositions (const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples,
                                              ChunkPositions& positions) noexcept
{
    modulation.run (quality, numSamples, [&] (int n, const DelayModulation::Pairs& sine) noexcept
                    { positions[(size_t) n] = readPosition ((writeIndex + n) & mask, modDepths[(size_t) n], baseDelay, sine); });
}

template <ModulatedFractionalDelay::Interpolation interpolation>
void ModulatedFractionalDelay::writeAndRead (ChunkLanes& lanes, const ChunkPositions& positions, int numSamples) noexcept
{
    auto index = writeIndex;
    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        write (index, lanes[n]);
        index = (index + 1) & mask;
        lanes[n] = read<interpolation> (positions[n]);
    }
    writeIndex = index;
}
} // namespace corvane
