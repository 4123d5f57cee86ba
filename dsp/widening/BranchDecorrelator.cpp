#include "BranchDecorrelator.h"

namespace corvane
{
void BranchDecorrelator::prepare (double sampleRate) noexcept
{
    delays.prepare (sampleRate, startPhases);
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
    delays.reset();
}
} // namespace corvane
