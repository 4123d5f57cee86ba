#pragma once

#include "BranchLanes.h"
#include "DelayModulation.h"
#include "Quality.h"
#include "WidenerChunk.h"
#include <array>
#include <cstddef>

namespace corvane
{
/** Four circular delay lines side by side, one per branch lane, each read at a fractional position
    that a slow sine sweeps; it decorrelates a copy of the signal without a fixed comb. Linear reads
    for Live, Catmull-Rom cubic for Studio. Each lane computes exactly what a single scalar delay
    line would. The chunk step runs on the widest instruction set the processor offers (chosen at
    the first call), and gives the same bits on every one. */
class ModulatedFractionalDelay
{
public:
    /** Length of the circular memory in samples (a power of two, so wrapping is a mask). */
    static constexpr int bufferSize = 2048;
    /** The memory repeats its first samples after its end, so that the four points of a read
        always follow one another, whatever the position. */
    static constexpr int wrapTaps = 3;
    /** Shortest and longest delay in samples; the longest leaves room for the cubic's extra points. */
    static constexpr double minDelaySamples = 1.0, maxDelaySamples = 2044.0;
    /** Start phase of each lane's modulation, in radians. */
    using Phases = DelayModulation::Phases;

    /** Sets the rate in Hz and each lane's start phase in radians, resets, and chooses the instruction
        set. Real-time safe. */
    void prepare (double newSampleRate, const Phases& startPhases) noexcept;
    /** Clears the memory and returns every lane's modulation to its start phase; keeps the rate
        and the phases. Real-time safe. */
    void reset() noexcept;

    /** Writes the first numSamples samples of a chunk, in place, and replaces each by the lanes
        read baseDelay x 0.32 ms plus modDepth x 0.08 ms x the lane's modulation sine earlier,
        clamped to [1, 2044] samples; every sample has its own lane of modDepths. Real-time safe. */
    void process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples) noexcept;

    /** The signal memory and the modulation the chunk step of each instruction set works on. */
    struct Lines
    {
        std::array<BranchLanes, bufferSize + wrapTaps> memory{};
        int writeIndex = 0;
        double sampleRate = 48000.0;
        DelayModulation modulation;
    };

private:
    Lines lines;
};
} // namespace corvane
