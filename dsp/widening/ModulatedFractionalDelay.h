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
    line would. */
class ModulatedFractionalDelay
{
public:
    /** Length of the circular memory in samples (a power of two, so wrapping is a mask). */
    static constexpr int bufferSize = 2048;
    /** Shortest and longest delay in samples; the longest leaves room for the cubic's extra points. */
    static constexpr double minDelaySamples = 1.0, maxDelaySamples = 2044.0;
    /** Start phase of each lane's modulation, in radians. */
    using Phases = DelayModulation::Phases;

    /** Sets the rate in Hz and each lane's start phase in radians, then clears. Real-time safe. */
    void prepare (double newSampleRate, const Phases& startPhases) noexcept;
    /** Clears the memory and returns every lane's modulation to its start phase. Real-time safe. */
    void reset() noexcept;

    /** Writes one sample per lane and returns each delayed by baseDelay x 0.32 ms plus modDepth x
        0.08 ms x the lane's modulation sine, clamped to [1, 2044] samples. Real-time safe. */
    BranchLanes process (BranchLanes input, BranchLanes modDepth, Quality quality, BranchLanes baseDelay) noexcept
    {
        modulation.advance (quality);
        const auto position = readPositionInPairs (writeIndex, modDepth, baseDelay, modulation.getSine());
        write (writeIndex, input);
        writeIndex = (writeIndex + 1) & mask;
        return quality == Quality::Studio ? read<Interpolation::cubic> (position) : read<Interpolation::linear> (position);
    }

    /** The same for the first numSamples samples of a chunk, in place, each with its own lane of
        modDepths. Real-time safe. */
    void process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples) noexcept;

private:
    using DoublePair = DelayModulation::DoublePair;
    using FloatPair = float __attribute__ ((vector_size (8)));
    using IntPair = int __attribute__ ((vector_size (8)));
    using LaneInts = int __attribute__ ((vector_size (16)));

    /** Where one sample's four reads fall: the sample before each read position, unwrapped, and
        the fraction of the way to the next. */
    struct ReadPosition
    {
        LaneInts index;
        BranchLanes fraction;
    };
    using ChunkPositions = std::array<ReadPosition, maxChunkSamples>;

    enum class Interpolation
    {
        linear,
        cubic
    };

    static constexpr int mask = bufferSize - 1;
    /** The memory repeats its first samples after its end, so that the four points of a read
        always follow one another, whatever the position. */
    static constexpr int wrapTaps = 3;

    // In double precision, as one scalar delay line computes it, a pair of lanes at a time: what
    // baseline SSE2 holds in one register.
    DoublePair readPositionOfPair (int writeIndexOfSample, DoublePair modDepth, DoublePair baseDelay, DoublePair sine) const noexcept
    {
        auto delaySamples = sampleRate * 0.00032 * baseDelay + modDepth * 0.00008 * sampleRate * sine;
        const auto shortest = DoublePair{minDelaySamples, minDelaySamples}, longest = DoublePair{maxDelaySamples, maxDelaySamples};
        delaySamples = delaySamples < shortest ? shortest : (longest < delaySamples ? longest : delaySamples);

        // The longest delay is shorter than the buffer, so one wrap brings the position into range.
        const auto position = (double) writeIndexOfSample - delaySamples;
        return position < 0.0 ? position + (double) bufferSize : position;
    }

    static DoublePair bodyPair (BranchLanes x) noexcept { return __builtin_convertvector(__builtin_shufflevector (x, x, 0, 1), DoublePair); }
    static DoublePair presencePair (BranchLanes x) noexcept { return __builtin_convertvector(__builtin_shufflevector (x, x, 2, 3), DoublePair); }

    ReadPosition readPositionInPairs (int writeIndexOfSample, BranchLanes modDepth, BranchLanes baseDelay, const DelayModulation::Pairs& sine) const noexcept
    {
        const auto body = readPositionOfPair (writeIndexOfSample, bodyPair (modDepth), bodyPair (baseDelay), sine[0]);
        const auto presence = readPositionOfPair (writeIndexOfSample, presencePair (modDepth), presencePair (baseDelay), sine[1]);
        const auto bodyIndex = __builtin_convertvector(body, IntPair);
        const auto presenceIndex = __builtin_convertvector(presence, IntPair);
        const auto bodyFraction = __builtin_convertvector(body - __builtin_convertvector(bodyIndex, DoublePair), FloatPair);
        const auto presenceFraction = __builtin_convertvector(presence - __builtin_convertvector(presenceIndex, DoublePair), FloatPair);
        return {__builtin_shufflevector (bodyIndex, presenceIndex, 0, 1, 2, 3),
                __builtin_shufflevector (bodyFraction, presenceFraction, 0, 1, 2, 3)};
    }

    /** All four lanes in doubles, one AVX register. Only ever a local, never passed by value. */
    using DoubleLanes = double __attribute__ ((vector_size (32)));

    // The same, all four lanes at once, for code built for AVX2: the conversions between double,
    // int and float are most of the work, and four lanes take one instruction each. Split into
    // pairs on SSE2 these vectors make slow code, hence the two versions.
    __attribute__ ((always_inline)) ReadPosition readPositionInOneRegister (int writeIndexOfSample, BranchLanes modDepth, BranchLanes baseDelay, const DelayModulation::Pairs& sine) const noexcept
    {
        const auto sines = __builtin_shufflevector (sine[0], sine[1], 0, 1, 2, 3);
        const auto depths = __builtin_convertvector(modDepth, DoubleLanes);
        const auto bases = __builtin_convertvector(baseDelay, DoubleLanes);
        auto delaySamples = sampleRate * 0.00032 * bases + depths * 0.00008 * sampleRate * sines;
        const auto shortest = DoubleLanes{} + minDelaySamples, longest = DoubleLanes{} + maxDelaySamples;
        delaySamples = delaySamples < shortest ? shortest : (longest < delaySamples ? longest : delaySamples);

        // The longest delay is shorter than the buffer, so one wrap brings the position into range.
        auto position = (double) writeIndexOfSample - delaySamples;
        position = position < 0.0 ? position + (double) bufferSize : position;

        const auto index = __builtin_convertvector(position, LaneInts);
        return {index, __builtin_convertvector(position - __builtin_convertvector(index, DoubleLanes), BranchLanes)};
    }

    void write (int index, BranchLanes input) noexcept
    {
        memory[(size_t) index] = input;
        if (index < wrapTaps)
            memory[(size_t) (index + bufferSize)] = input;
    }

    /** The four points around each lane's read position, one vector per point: the ones before,
        at, after and two after the read index. */
    struct Taps
    {
        BranchLanes before, at, after, twoAfter;
    };

    // Each point is a load of one float from a whole sample written as one store, which the
    // processor forwards even while the store is in flight: reads one sample behind the write
    // never wait for it. The mask keeps every read inside the memory whatever the position.
    Taps tapsAround (LaneInts index) const noexcept
    {
        std::array<const BranchLanes*, numBranches> first;
        for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
            first[lane] = &memory[(size_t) ((index[lane] + mask) & mask)];
        const auto tap = [&first] (size_t offset) noexcept
        { return BranchLanes{first[0][offset][0], first[1][offset][1], first[2][offset][2], first[3][offset][3]}; };
        return {tap (0), tap (1), tap (2), tap (3)};
    }

    template <Interpolation interpolation>
    BranchLanes read (const ReadPosition& position) const noexcept
    {
        const auto taps = tapsAround (position.index);
        const auto fraction = position.fraction;
        if constexpr (interpolation == Interpolation::cubic)
        {
            // Catmull-Rom through the four points.
            const auto c1 = 0.5f * (taps.after - taps.before);
            const auto c2 = taps.before - 2.5f * taps.at + 2.0f * taps.after - 0.5f * taps.twoAfter;
            const auto c3 = 0.5f * (taps.twoAfter - taps.before) + 1.5f * (taps.at - taps.after);
            return ((c3 * fraction + c2) * fraction + c1) * fraction + taps.at;
        }
        else
        {
            return taps.at + fraction * (taps.after - taps.at);
        }
    }

    // Inlined into each instruction-set build below, with everything it calls.
    template <bool inOneRegister>
    __attribute__ ((always_inline)) void processChunk (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality,
                                                       BranchLanes baseDelay, int numSamples) noexcept
    {
        // The read positions depend only on the modulation, so they are worked out for the whole
        // chunk first, away from the memory traffic of writing and reading.
        ChunkPositions positions;
        modulation.run (quality, numSamples, [&] (int n, const DelayModulation::Pairs& sine) noexcept
                        {
                            const auto modDepth = modDepths[(size_t) n];
                            const auto index = (writeIndex + n) & mask;
                            if constexpr (inOneRegister)
                                positions[(size_t) n] = readPositionInOneRegister (index, modDepth, baseDelay, sine);
                            else
                                positions[(size_t) n] = readPositionInPairs (index, modDepth, baseDelay, sine); });
        if (quality == Quality::Studio)
            writeAndRead<Interpolation::cubic> (lanes, positions, numSamples);
        else
            writeAndRead<Interpolation::linear> (lanes, positions, numSamples);
    }
#if defined(__x86_64__) || defined(__i386__)
    void processOnAvx2 (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples) noexcept;
#endif

    template <Interpolation interpolation>
    __attribute__ ((always_inline)) void writeAndRead (ChunkLanes& lanes, const ChunkPositions& positions, int numSamples) noexcept
    {
        auto index = writeIndex;
        for (size_t n = 0; n < (size_t) numSamples; ++n)
        {
            write (index, lanes[n]);
            index = (index + 1) & mask;
            lanes[n] = read<interpolation> (positions[n]);
        }
        writeIndex = index;
    }

    std::array<BranchLanes, bufferSize + wrapTaps> memory{};
    int writeIndex = 0;
    double sampleRate = 48000.0;
    DelayModulation modulation;
};
} // namespace corvane
