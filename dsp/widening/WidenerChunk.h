#pragma once

#include "BranchLanes.h"
#include <array>

namespace corvane
{
/** Most samples a widener mode works on at once. The modes run a host block a chunk at a time and
    each stage (split, decorrelation, side filters, limiter and guard) over the whole chunk before
    the next: a short loop lets the processor overlap the recurrences of consecutive samples, which
    one long per-sample loop through every stage leaves strictly in series. Every stage still sees
    its samples in order, so the result is the same as sample by sample. 64 samples keep a chunk's
    arrays in the first-level cache. */
inline constexpr int maxChunkSamples = 64;

/** One float per sample of a chunk. */
using ChunkSamples = std::array<float, maxChunkSamples>;

/** One value per branch lane and sample of a chunk. */
using ChunkLanes = std::array<BranchLanes, maxChunkSamples>;
} // namespace corvane
