#include "AllpassChain.h"

#include <algorithm>

namespace corvane
{
void AllpassChain::install (const std::array<const Table*, numBranches>& laneTables, int stagesInUse) noexcept
{
    for (size_t k = 0; k < (size_t) maxStages; ++k)
        for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
            coefficients[k][lane] = (*laneTables[lane])[k];
    numStages = std::clamp (stagesInUse, 0, maxStages);
}

// The section count is a template argument so that the sample loop unrolls over the sections and
// keeps every state in a register for the whole chunk.
template <int sectionsInUse>
void AllpassChain::runChunk (const Sections& coefficients, Sections& states, ChunkLanes& lanes, int numSamples) noexcept
{
    auto localStates = states;
    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        auto x = lanes[n];
        for (size_t k = 0; k < (size_t) sectionsInUse; ++k)
            x = runSection (x, coefficients[k], localStates[k]);
        lanes[n] = x;
    }
    states = localStates;
}

void AllpassChain::process (ChunkLanes& lanes, int numSamples) noexcept
{
    static constexpr auto runners = chunkRunners (std::make_index_sequence<maxStages + 1>{});
    runners[(size_t) numStages](coefficients, states, lanes, numSamples);
}
} // namespace corvane
