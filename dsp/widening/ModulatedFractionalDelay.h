#pragma once

#include "BranchLanes.h"
#include "Quality.h"
#include "WidenerChunk.h"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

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
    using Phases = std::array<double, numBranches>;

    /** Sets the rate in Hz and each lane's start phase in radians, then clears. Real-time safe. */
    void prepare (double newSampleRate, const Phases& startPhases) noexcept;
    /** Clears the memory and returns every lane's modulation to its start phase. Real-time safe. */
    void reset() noexcept;

    /** Writes one sample per lane and returns each delayed by baseDelay x 0.32 ms plus modDepth x
        0.08 ms x the lane's modulation sine, clamped to [1, 2044] samples. Real-time safe. */
    BranchLanes process (BranchLanes input, BranchLanes modDepth, Quality quality, BranchLanes baseDelay) noexcept
    {
        const auto position = nextReadPosition (writeIndex, modDepth, quality, baseDelay);
        return quality == Quality::Studio ? writeAndRead<Interpolation::cubic> (input, position)
                                          : writeAndRead<Interpolation::linear> (input, position);
    }

    /** The same for the first numSamples samples of a chunk, in place, each with its own lane of
        modDepths. Real-time safe. */
    void process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples) noexcept;

private:
    // Two lanes of doubles fill one SSE2 register: the four lanes run as two pairs, body (lanes 0
    // and 1) and presence (lanes 2 and 3).
    using DoublePair = double __attribute__ ((vector_size (16)));
    using FloatPair = float __attribute__ ((vector_size (8)));
    using IntPair = int __attribute__ ((vector_size (8)));
    using LaneInts = int __attribute__ ((vector_size (16)));
    using Pairs = std::array<DoublePair, 2>;

    /** Where one sample's four reads fall: the sample before each read position, unwrapped, and
        the fraction of the way to the next. */
    struct ReadPosition
    {
        LaneInts index;
        BranchLanes fraction;
    };

    enum class Interpolation
    {
        linear,
        cubic
    };

    static constexpr int mask = bufferSize - 1;
    /** Each lane's memory repeats its first taps after its end, so that the four points a read
        needs always lie side by side, whatever the position. */
    static constexpr int wrapTaps = 3;
    static constexpr double twoPi = 6.283185307179586;
    // Modulation rates in rad/s: 2 pi x 0.071 Hz for Studio, 2 pi x 0.053 Hz for Live.
    static constexpr double studioRadiansPerSecond = 0.4461061568097506;
    static constexpr double liveRadiansPerSecond = 0.33300882128051806;

    // The sine of the phase comes from a rotating phasor, re-anchored to the exact sine of the
    // phase every resyncInterval samples: within 1e-12 of calling sin per sample, at a fraction
    // of the cost.
    static constexpr int resyncInterval = 4096;
    struct Rotation
    {
        double cosStep = 1.0, sinStep = 0.0;
    };

    static double radiansPerSecond (Quality quality) noexcept
    {
        return quality == Quality::Studio ? studioRadiansPerSecond : liveRadiansPerSecond;
    }

    void advancePhase (Quality quality) noexcept
    {
        const auto step = radiansPerSecond (quality) / sampleRate;
        for (auto& pair : phase)
        {
            pair += step;
            pair = pair >= twoPi ? pair - twoPi : pair;
        }

        if (--samplesUntilResync > 0)
        {
            const auto& r = rotations[(size_t) quality];
            for (size_t half = 0; half < 2; ++half)
            {
                const auto nextSin = sinPhase[half] * r.cosStep + cosPhase[half] * r.sinStep;
                cosPhase[half] = cosPhase[half] * r.cosStep - sinPhase[half] * r.sinStep;
                sinPhase[half] = nextSin;
            }
        }
        else
        {
            resync();
        }
    }

    // In double precision, as one scalar delay line computes it.
    DoublePair readPositionOfPair (int writeIndexOfSample, DoublePair modDepth, DoublePair baseDelay, DoublePair sine) const noexcept
    {
        auto delaySamples = sampleRate * 0.00032 * baseDelay + modDepth * 0.00008 * sampleRate * sine;
        const auto shortest = DoublePair{minDelaySamples, minDelaySamples}, longest = DoublePair{maxDelaySamples, maxDelaySamples};
        delaySamples = delaySamples < shortest ? shortest : (longest < delaySamples ? longest : delaySamples);

        // The longest delay is shorter than the buffer, so one wrap brings the position into range.
        const auto readPosition = (double) writeIndexOfSample - delaySamples;
        return readPosition < 0.0 ? readPosition + (double) bufferSize : readPosition;
    }

    static DoublePair lowPair (BranchLanes x) noexcept { return __builtin_convertvector(__builtin_shufflevector (x, x, 0, 1), DoublePair); }
    static DoublePair highPair (BranchLanes x) noexcept { return __builtin_convertvector(__builtin_shufflevector (x, x, 2, 3), DoublePair); }

    ReadPosition nextReadPosition (int writeIndexOfSample, BranchLanes modDepth, Quality quality, BranchLanes baseDelay) noexcept
    {
        advancePhase (quality);
        const auto body = readPositionOfPair (writeIndexOfSample, lowPair (modDepth), lowPair (baseDelay), sinPhase[0]);
        const auto presence = readPositionOfPair (writeIndexOfSample, highPair (modDepth), highPair (baseDelay), sinPhase[1]);
        const auto bodyIndex = __builtin_convertvector(body, IntPair);
        const auto presenceIndex = __builtin_convertvector(presence, IntPair);
        const auto bodyFraction = __builtin_convertvector(body - __builtin_convertvector(bodyIndex, DoublePair), FloatPair);
        const auto presenceFraction = __builtin_convertvector(presence - __builtin_convertvector(presenceIndex, DoublePair), FloatPair);
        return {__builtin_shufflevector (bodyIndex, presenceIndex, 0, 1, 2, 3),
                __builtin_shufflevector (bodyFraction, presenceFraction, 0, 1, 2, 3)};
    }

    void write (BranchLanes input) noexcept
    {
        for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
            memory[lane][(size_t) writeIndex] = input[lane];
        if (writeIndex < wrapTaps)
            for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
                memory[lane][(size_t) (writeIndex + bufferSize)] = input[lane];
        writeIndex = (writeIndex + 1) & mask;
    }

    /** The four points around each lane's read position, one vector per point: the ones before,
        at, after and two after the read index. */
    struct Taps
    {
        BranchLanes before, at, after, twoAfter;
    };

    // One load per lane picks up its four consecutive points; a 4 x 4 transpose turns them into
    // one vector per point. The mask keeps every read inside the memory whatever the position.
    Taps tapsAround (LaneInts index) const noexcept
    {
        std::array<BranchLanes, numBranches> rows;
        for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
            std::memcpy (&rows[lane], &memory[lane][(size_t) ((index[lane] + mask) & mask)], sizeof (BranchLanes));
        const auto low01 = __builtin_shufflevector (rows[0], rows[1], 0, 4, 1, 5);
        const auto high01 = __builtin_shufflevector (rows[0], rows[1], 2, 6, 3, 7);
        const auto low23 = __builtin_shufflevector (rows[2], rows[3], 0, 4, 1, 5);
        const auto high23 = __builtin_shufflevector (rows[2], rows[3], 2, 6, 3, 7);
        return {__builtin_shufflevector (low01, low23, 0, 1, 4, 5), __builtin_shufflevector (low01, low23, 2, 3, 6, 7),
                __builtin_shufflevector (high01, high23, 0, 1, 4, 5), __builtin_shufflevector (high01, high23, 2, 3, 6, 7)};
    }

    template <Interpolation interpolation>
    BranchLanes writeAndRead (BranchLanes input, const ReadPosition& position) noexcept
    {
        write (input);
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

    template <Interpolation interpolation>
    void writeAndReadChunk (ChunkLanes& lanes, const std::array<ReadPosition, maxChunkSamples>& positions, int numSamples) noexcept;

    void resync() noexcept;

    std::array<std::array<float, bufferSize + wrapTaps>, numBranches> memory{};
    int writeIndex = 0;
    double sampleRate = 48000.0;
    Pairs phase{}; // radians, 0 <= phase < 2 pi
    Phases resetPhase{};
    std::array<Rotation, 2> rotations; // one per quality, indexed by Quality
    Pairs sinPhase{}, cosPhase{};
    int samplesUntilResync = 0;
};
} // namespace corvane
