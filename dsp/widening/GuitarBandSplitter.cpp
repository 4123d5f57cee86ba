/*
 * Sets up and clears both low-pass crossovers; split() subtracts their outputs to leave the body
 * and presence remainders.
 */
#include "GuitarBandSplitter.h"

namespace corvane
{
void GuitarBandSplitter::prepare (double sampleRate) noexcept
{
    lowSplit.prepare (sampleRate, defaultLowCutoffHz);
    bodySplit.prepare (sampleRate, bodyCutoffHz);
}

void GuitarBandSplitter::reset() noexcept
{
    lowSplit.reset();
    bodySplit.reset();
}
} // namespace corvane
