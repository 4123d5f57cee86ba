#include "BranchDecorrelator.h"

namespace corvane
{
void BranchDecorrelator::prepare (double sampleRate) noexcept
{
    for (size_t branch = 0; branch < numBranches; ++branch)
        delays[branch].prepare (sampleRate, startPhases[branch]);
    clear();
}

void BranchDecorrelator::setQuality (Quality newQuality) noexcept
{
    quality = newQuality;
    const auto* a = &AllpassChain::tableA;
    const auto* b = &AllpassChain::tableB;
    allpass.install ({a, b, a, b}, AllpassChain::stagesFor (quality));
}

void BranchDecorrelator::clear() noexcept
{
    allpass.clear();
    for (auto& delay : delays)
        delay.reset();
}
} // namespace corvane
