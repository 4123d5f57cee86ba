/*
 * Copies the body band into lanes 0 and 1 and the presence band into lanes 2 and 3, then runs all
 * four lanes through the all-pass cascade and then the modulated delays. The quality kept by
 * setQuality sets the number of sections and is passed to the delays on every call.
 */
#include "BranchDecorrelator.h"

namespace corvane
{
void BranchDecorrelator::prepare (double sampleRate) noexcept
{
    delays.prepare (sampleRate, startPhases);
    reset();
}

void BranchDecorrelator::setQuality (Quality newQuality) noexcept
{
    quality = newQuality;
    const auto* a = &AllpassChain::tableA;
    const auto* b = &AllpassChain::tableB;
    // Tables alternate A, B, A, B, so the two copies of each band get different phase smearing.
    allpass.install ({a, b, a, b}, AllpassChain::stagesFor (quality));
}

void BranchDecorrelator::process (const ChunkSamples& body, const ChunkSamples& presence, const ChunkLanes& modDepths,
                                  ChunkLanes& branches, int numSamples) noexcept
{
    for (size_t n = 0; n < (size_t) numSamples; ++n)
        branches[n] = BranchLanes{body[n], body[n], presence[n], presence[n]};
    allpass.process (branches, numSamples);
    // The delays read the all-pass output, so this order matters.
    delays.process (branches, modDepths, quality, BranchLanes{bodyBaseDelay, bodyBaseDelay, presenceBaseDelay, presenceBaseDelay},
                    numSamples);
}

void BranchDecorrelator::reset() noexcept
{
    allpass.reset();
    delays.reset();
}
} // namespace corvane
