#pragma once

namespace corvane
{
/** The four decorrelation branches of a widener mode, in lane order: the body and the presence band,
    each through an A and a B treatment whose half difference becomes synthetic side. */
enum Branch
{
    bodyA,
    bodyB,
    presenceA,
    presenceB,
    numBranches
};

/** One float per branch, processed side by side in one SSE or NEON register. Every lane goes through
    exactly the IEEE operations of the scalar code, so the four branches give bit for bit what four
    scalar loops would, at about a quarter of the instructions. */
using BranchLanes = float __attribute__ ((vector_size (16)));

/** All four lanes set to x. */
inline BranchLanes broadcast (float x) noexcept
{
    return BranchLanes{x, x, x, x};
}
} // namespace corvane
