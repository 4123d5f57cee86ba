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
} // namespace corvane
