// Compiled once per instruction set: foreach_target includes this file again for every target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/widening/ModulatedFractionalDelay.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include "ModulatedFractionalDelay.h"

#include <hwy/highway.h>

// The chunk step is written with the compiler's vector types, which every instruction set below
// compiles to its own registers. The file is built without contracting a multiply and an add into
// one fused step, so every lane rounds the same on every instruction set.
HWY_BEFORE_NAMESPACE();
namespace corvane::HWY_NAMESPACE
{
namespace
{
using Lines = ModulatedFractionalDelay::Lines;
using DoublePair = DelayModulation::DoublePair;
using FloatPair = float __attribute__ ((vector_size (8)));
using IntPair = int __attribute__ ((vector_size (8)));
using LaneInts = int __attribute__ ((vector_size (16)));
/** All four lanes in doubles. Only ever a local, never passed by value. */
using DoubleLanes = double __attribute__ ((vector_size (32)));

constexpr int bufferSize = ModulatedFractionalDelay::bufferSize;
constexpr int mask = bufferSize - 1;
constexpr double minDelaySamples = ModulatedFractionalDelay::minDelaySamples;
constexpr double maxDelaySamples = ModulatedFractionalDelay::maxDelaySamples;

// With 256-bit registers the conversions between double, int and float, most of the work of a read
// position, take one instruction for all four lanes. Split into pairs on 128-bit registers, those
// vectors make slow code, so narrower instruction sets work a pair of lanes at a time.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
constexpr bool fourLanesInOneRegister = true;
#else
constexpr bool fourLanesInOneRegister = false;
#endif

/** Where one sample's four reads fall: the sample before each read position, unwrapped, and the
    fraction of the way to the next. */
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

// In double precision, as one scalar delay line computes it, a pair of lanes at a time: what a
// 128-bit register holds.
HWY_INLINE DoublePair readPositionOfPair (double sampleRate, int writeIndexOfSample, DoublePair modDepth, DoublePair baseDelay,
                                          DoublePair sine) noexcept
{
    auto delaySamples = sampleRate * 0.00032 * baseDelay + modDepth * 0.00008 * sampleRate * sine;
    const auto shortest = DoublePair{minDelaySamples, minDelaySamples}, longest = DoublePair{maxDelaySamples, maxDelaySamples};
    delaySamples = delaySamples < shortest ? shortest : (longest < delaySamples ? longest : delaySamples);

    // The longest delay is shorter than the buffer, so one wrap brings the position into range.
    const auto position = (double) writeIndexOfSample - delaySamples;
    return position < 0.0 ? position + (double) bufferSize : position;
}

HWY_INLINE DoublePair bodyPair (BranchLanes x) noexcept
{
    return __builtin_convertvector(__builtin_shufflevector (x, x, 0, 1), DoublePair);
}

HWY_INLINE DoublePair presencePair (BranchLanes x) noexcept
{
    return __builtin_convertvector(__builtin_shufflevector (x, x, 2, 3), DoublePair);
}

HWY_INLINE ReadPosition readPositionInPairs (double sampleRate, int writeIndexOfSample, BranchLanes modDepth, BranchLanes baseDelay,
                                             const DelayModulation::Pairs& sine) noexcept
{
    const auto body = readPositionOfPair (sampleRate, writeIndexOfSample, bodyPair (modDepth), bodyPair (baseDelay), sine[0]);
    const auto presence = readPositionOfPair (sampleRate, writeIndexOfSample, presencePair (modDepth), presencePair (baseDelay), sine[1]);
    const auto bodyIndex = __builtin_convertvector(body, IntPair);
    const auto presenceIndex = __builtin_convertvector(presence, IntPair);
    const auto bodyFraction = __builtin_convertvector(body - __builtin_convertvector(bodyIndex, DoublePair), FloatPair);
    const auto presenceFraction = __builtin_convertvector(presence - __builtin_convertvector(presenceIndex, DoublePair), FloatPair);
    return {__builtin_shufflevector (bodyIndex, presenceIndex, 0, 1, 2, 3),
            __builtin_shufflevector (bodyFraction, presenceFraction, 0, 1, 2, 3)};
}

// The same, all four lanes at once.
HWY_INLINE ReadPosition readPositionInOneRegister (double sampleRate, int writeIndexOfSample, BranchLanes modDepth,
                                                   BranchLanes baseDelay, const DelayModulation::Pairs& sine) noexcept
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

HWY_INLINE void write (Lines& lines, int index, BranchLanes input) noexcept
{
    lines.memory[(size_t) index] = input;
    if (index < ModulatedFractionalDelay::wrapTaps)
        lines.memory[(size_t) (index + bufferSize)] = input;
}

/** The four points around each lane's read position, one vector per point: the ones before, at,
    after and two after the read index. */
struct Taps
{
    BranchLanes before, at, after, twoAfter;
};

// Each point is a load of one float from a whole sample written as one store, which the processor
// forwards even while the store is in flight: reads one sample behind the write never wait for it.
// The mask keeps every read inside the memory whatever the position.
HWY_INLINE Taps tapsAround (const Lines& lines, LaneInts index) noexcept
{
    std::array<const BranchLanes*, numBranches> first;
    for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
        first[lane] = &lines.memory[(size_t) ((index[lane] + mask) & mask)];
    const auto tap = [&first] (size_t offset) noexcept
    { return BranchLanes{first[0][offset][0], first[1][offset][1], first[2][offset][2], first[3][offset][3]}; };
    return {tap (0), tap (1), tap (2), tap (3)};
}

template <Interpolation interpolation>
HWY_INLINE BranchLanes read (const Lines& lines, const ReadPosition& position) noexcept
{
    const auto taps = tapsAround (lines, position.index);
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
HWY_INLINE void writeAndRead (Lines& lines, ChunkLanes& lanes, const ChunkPositions& positions, int numSamples) noexcept
{
    auto index = lines.writeIndex;
    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        write (lines, index, lanes[n]);
        index = (index + 1) & mask;
        lanes[n] = read<interpolation> (lines, positions[n]);
    }
    lines.writeIndex = index;
}
} // namespace

void ProcessChunk (Lines& lines, ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay, int numSamples)
{
    // The read positions depend only on the modulation, so they are worked out for the whole chunk
    // first, away from the memory traffic of writing and reading.
    ChunkPositions positions;
    const auto sampleRate = lines.sampleRate;
    const auto writeIndex = lines.writeIndex;
    lines.modulation.run (quality, numSamples,
                          [&] (int n, const DelayModulation::Pairs& sine) noexcept
                          {
                              const auto modDepth = modDepths[(size_t) n];
                              const auto index = (writeIndex + n) & mask;
                              if constexpr (fourLanesInOneRegister)
                                  positions[(size_t) n] = readPositionInOneRegister (sampleRate, index, modDepth, baseDelay, sine);
                              else
                                  positions[(size_t) n] = readPositionInPairs (sampleRate, index, modDepth, baseDelay, sine);
                          });
    if (quality == Quality::Studio)
        writeAndRead<Interpolation::cubic> (lines, lanes, positions, numSamples);
    else
        writeAndRead<Interpolation::linear> (lines, lanes, positions, numSamples);
}
} // namespace corvane::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace corvane
{
HWY_EXPORT (ProcessChunk);

void ModulatedFractionalDelay::prepare (double newSampleRate, const Phases& startPhases) noexcept
{
    lines.sampleRate = newSampleRate;
    lines.modulation.prepare (newSampleRate, startPhases);
    reset();

    // The first call through the dispatch chooses the instruction set: here, not in the first block.
    ChunkLanes none{};
    process (none, none, Quality::Live, BranchLanes{}, 0);
}

void ModulatedFractionalDelay::reset() noexcept
{
    lines.memory.fill (BranchLanes{});
    lines.writeIndex = 0;
    lines.modulation.reset();
}

void ModulatedFractionalDelay::process (ChunkLanes& lanes, const ChunkLanes& modDepths, Quality quality, BranchLanes baseDelay,
                                        int numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (ProcessChunk)
    (lines, lanes, modDepths, quality, baseDelay, numSamples);
}
} // namespace corvane
#endif
