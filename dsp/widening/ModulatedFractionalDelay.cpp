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

namespace
{
#if defined(__x86_64__) || defined(__i386__)
// Checked once at load time, never in the audio thread.
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif
} // namespace

void ModulatedFractionalDelay::process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay,
                                        int numSamples) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2)
        return processOnAvx2 (lanes, modDepths, quality, baseDelay, numSamples);
#endif
    processChunk<false> (lanes, modDepths, quality, baseDelay, numSamples);
}

#if defined(__x86_64__) || defined(__i386__)
// The same code built for AVX2, where the read positions take half the instructions. Fused
// multiply-add is a separate target and stays off, so every lane rounds as on the baseline.
__attribute__ ((target ("avx2"))) void ModulatedFractionalDelay::processOnAvx2 (ChunkLanes& lanes, const ChunkLanes& modDepths,
                                                                                Quality quality, BranchLanes baseDelay,
                                                                                int numSamples) noexcept
{
    processChunk<true> (lanes, modDepths, quality, baseDelay, numSamples);
}
#endif
} // namespace corvane
