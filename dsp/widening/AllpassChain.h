#pragma once

#include "BranchLanes.h"
#include "Quality.h"
#include "WidenerChunk.h"
#include <array>
#include <cstddef>
#include <utility>

namespace corvane
{
/** Four cascades, one per branch lane, of up to eight first-order all-pass sections
    (a + z^-1) / (1 + a z^-1): flat in magnitude, they smear the phase, so lanes with different
    tables decorrelate one signal. */
class AllpassChain
{
public:
    /** Most sections a chain can hold. */
    static constexpr int maxStages = 8;
    /** A table of section coefficients, sections 1 to 8. */
    using Table = std::array<float, maxStages>;
    /** Section coefficients of the A branches. */
    static constexpr Table tableA{0.35f, -0.48f, 0.58f, -0.66f, 0.73f, -0.8f, 0.86f, -0.91f};
    /** Section coefficients of the B branches. */
    static constexpr Table tableB{-0.4f, 0.53f, -0.62f, 0.7f, -0.77f, 0.83f, -0.88f, 0.93f};

    /** Sections used at a quality: all eight for Studio, the first five for Live. */
    static int stagesFor (Quality quality) noexcept { return quality == Quality::Studio ? 8 : 5; }

    /** Installs one coefficient table per lane and the number of sections in use. Keeps the
        states. Real-time safe. */
    void install (const std::array<const Table*, numBranches>& laneTables, int stagesInUse) noexcept;
    /** Clears the section states and keeps the coefficients. Real-time safe. */
    void reset() noexcept { states.fill (BranchLanes{}); }

    /** Passes the first numSamples samples of a chunk through the sections in use, in place.
        Real-time safe. */
    void process (ChunkLanes& lanes, int numSamples) noexcept;

private:
    using Sections = std::array<BranchLanes, maxStages>;

    Sections coefficients{}; // one lane per branch
    int numStages = 3;       // sections in use, 0..maxStages
    Sections states{};       // one per section and lane

    static BranchLanes runSection (BranchLanes x, BranchLanes a, BranchLanes& state) noexcept
    {
        const auto y = a * x + state;
        state = x - a * y;
        return y;
    }

    template <int sectionsInUse>
    static void runChunk (const Sections& coefficients, Sections& states, ChunkLanes& lanes, int numSamples) noexcept;

    using ChunkRunner = void (*) (const Sections&, Sections&, ChunkLanes&, int) noexcept;
    template <size_t... sectionCounts>
    static constexpr std::array<ChunkRunner, sizeof...(sectionCounts)> chunkRunners (std::index_sequence<sectionCounts...>) noexcept
    {
        return {&runChunk<(int) sectionCounts>...};
    }
};
} // namespace corvane
