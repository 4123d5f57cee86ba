// Compiled once per instruction set: foreach_target includes this file again for every target.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/resonance/CascadeKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include "CascadeKernels.h"

#include <hwy/highway.h>

#include <algorithm>
#include <array>
#include <utility>

HWY_BEFORE_NAMESPACE();
namespace resonance::CascadeKernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using Tag = hn::ScalableTag<float>;
using Vec = hn::Vec<Tag>;

constexpr int numLanes = StereoCascade::numLanes;
constexpr int lanesPerVector = (int) hn::MaxLanes (Tag());
constexpr int maxVectors = numLanes / lanesPerVector;
// Each sample pair enters as two lanes, then moves on by two lanes, one section, per step.
constexpr int maxSteps = maxRunSamples + maxSections - 1;
constexpr int paddedPairs = maxSteps + lanesPerVector; // a full vector can be read or written at any step

// Index tables of the lane moves, made once per call.
struct Moves
{
    explicit Moves (int lastSection) noexcept
    {
        alignas (64) int32_t rotation[lanesPerVector], toFront[lanesPerVector];
        for (int j = 0; j < lanesPerVector; ++j)
        {
            rotation[j] = (j + lanesPerVector - 2) % lanesPerVector;
            toFront[j] = (j + 2 * lastSection) % lanesPerVector;
        }
        rotateUpOneSection = hn::SetTableIndices (Tag(), rotation);
        lastPairToFront = hn::SetTableIndices (Tag(), toFront);
    }

    using Indices = decltype (hn::SetTableIndices (Tag(), static_cast<const int32_t*> (nullptr)));
    Indices rotateUpOneSection, lastPairToFront;
};

/** The lanes of numVectors vectors, held in registers for a whole call. */
template <size_t numVectors>
struct Wavefront
{
    Vec b0[numVectors], b1[numVectors], b2[numVectors], a1[numVectors], a2[numVectors];
    Vec s1[numVectors], s2[numVectors], y[numVectors], section[numVectors];

    explicit Wavefront (const StereoCascade& cascade) noexcept
    {
        const Tag tag;
        for (size_t v = 0; v < numVectors; ++v)
        {
            const auto offset = v * (size_t) lanesPerVector;
            b0[v] = hn::Load (tag, cascade.b0.data() + offset);
            b1[v] = hn::Load (tag, cascade.b1.data() + offset);
            b2[v] = hn::Load (tag, cascade.b2.data() + offset);
            a1[v] = hn::Load (tag, cascade.a1.data() + offset);
            a2[v] = hn::Load (tag, cascade.a2.data() + offset);
            s1[v] = hn::Load (tag, cascade.s1.data() + offset);
            s2[v] = hn::Load (tag, cascade.s2.data() + offset);
            y[v] = hn::Zero (tag);
            alignas (64) float sectionOfLane[lanesPerVector];
            for (int j = 0; j < lanesPerVector; ++j)
                sectionOfLane[j] = (float) (((int) v * lanesPerVector + j) / 2);
            section[v] = hn::Load (tag, sectionOfLane);
        }
    }

    void storeMemory (StereoCascade& cascade) const noexcept
    {
        const Tag tag;
        for (size_t v = 0; v < numVectors; ++v)
        {
            const auto offset = v * (size_t) lanesPerVector;
            hn::Store (s1[v], tag, cascade.s1.data() + offset);
            hn::Store (s2[v], tag, cascade.s2.data() + offset);
        }
    }

    // Every section's input is the previous step's output of the section before it; section 0
    // takes the fresh pair of samples.
    void shiftBySection (const float* freshPair, const Moves& moves, Vec* in) const noexcept
    {
        const Tag tag;
        if constexpr (lanesPerVector == 1)
        {
            for (size_t v = 0; v < numVectors; ++v)
                in[v] = v < 2 ? hn::LoadU (tag, freshPair + v) : y[v - 2];
        }
        else
        {
            // Rotating each vector up by two lanes brings its top pair to lanes 0 and 1, where the
            // next vector takes it.
            const auto firstPair = hn::FirstN (tag, 2);
            auto carried = hn::LoadU (tag, freshPair);
            for (size_t v = 0; v < numVectors; ++v)
            {
                const auto rotated = hn::TableLookupLanes (y[v], moves.rotateUpOneSection);
                in[v] = hn::IfThenElse (firstPair, carried, rotated);
                carried = rotated;
            }
        }
    }

    // One step. A masked step (filling or draining) changes the memory of sections lowest to
    // highest only: the others have no sample at this step.
    template <bool masked>
    void step (const float* freshPair, const Moves& moves, float lowest, float highest) noexcept
    {
        const Tag tag;
        Vec in[numVectors];
        shiftBySection (freshPair, moves, in);
        for (size_t v = 0; v < numVectors; ++v)
        {
            const auto x = in[v];
            const auto output = hn::MulAdd (b0[v], x, s1[v]);
            const auto nextS1 = hn::NegMulAdd (a1[v], output, hn::MulAdd (b1[v], x, s2[v]));
            const auto nextS2 = hn::NegMulAdd (a2[v], output, hn::Mul (b2[v], x));
            y[v] = output;
            if constexpr (masked)
            {
                const auto working = hn::And (hn::Ge (section[v], hn::Set (tag, lowest)), hn::Le (section[v], hn::Set (tag, highest)));
                s1[v] = hn::IfThenElse (working, nextS1, s1[v]);
                s2[v] = hn::IfThenElse (working, nextS2, s2[v]);
            }
            else
            {
                s1[v] = nextS1;
                s2[v] = nextS2;
            }
        }
    }

    // Writes the last section's pair of outputs to pairs[0] and pairs[1]; lanes above them land on
    // pairs that later steps overwrite.
    void storeLastPair (int lastSection, const Moves& moves, float* pairs) const noexcept
    {
        const Tag tag;
        const auto lane = 2 * lastSection;
        if constexpr (lanesPerVector == 1)
        {
            hn::StoreU (y[(size_t) lane], tag, pairs);
            hn::StoreU (y[(size_t) lane + 1], tag, pairs + 1);
        }
        else
        {
            hn::StoreU (hn::TableLookupLanes (y[(size_t) (lane / lanesPerVector)], moves.lastPairToFront), tag, pairs);
        }
    }
};

// Section k works on sample t - k at step t: the first and last numSections - 1 steps fill and
// drain the wavefront.
template <size_t numVectors>
void runWavefront (StereoCascade& cascade, const float* inputs, float* outputs, int numSamples, int lastSection) noexcept
{
    const Moves moves (lastSection);
    Wavefront<numVectors> lanes (cascade);
    for (int t = 0; t < numSamples + lastSection; ++t)
    {
        if (t >= lastSection && t < numSamples)
            lanes.template step<false> (inputs + 2 * t, moves, 0.0f, 0.0f);
        else
            lanes.template step<true> (inputs + 2 * t, moves, (float) (t - numSamples + 1), (float) t);
        if (t >= lastSection)
            lanes.storeLastPair (lastSection, moves, outputs + 2 * (t - lastSection));
    }
    lanes.storeMemory (cascade);
}

using WavefrontRunner = void (*) (StereoCascade&, const float*, float*, int, int) noexcept;

template <size_t... counts>
constexpr std::array<WavefrontRunner, sizeof...(counts)> wavefrontRunners (std::index_sequence<counts...>)
{
    return {&runWavefront<counts + 1>...};
}

void RunCascade (StereoCascade& cascade, float* left, float* right, int numSamples)
{
    const auto numSections = std::clamp (cascade.numSections, 1, maxSections);
    numSamples = std::min (numSamples, maxRunSamples);
    const auto numVectors = (2 * numSections + lanesPerVector - 1) / lanesPerVector;

    alignas (64) float inputs[2 * paddedPairs] = {};
    alignas (64) float outputs[2 * paddedPairs];
    for (int n = 0; n < numSamples; ++n)
    {
        inputs[2 * n] = left[n];
        inputs[2 * n + 1] = right[n];
    }

    static constexpr auto runners = wavefrontRunners (std::make_index_sequence<maxVectors>{});
    runners[(size_t) numVectors - 1](cascade, inputs, outputs, numSamples, numSections - 1);

    for (int n = 0; n < numSamples; ++n)
    {
        left[n] = outputs[2 * n];
        right[n] = outputs[2 * n + 1];
    }
}
} // namespace resonance::CascadeKernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace resonance::CascadeKernels
{
HWY_EXPORT (RunCascade);

void run (StereoCascade& cascade, float* left, float* right, int numSamples) noexcept
{
    if (cascade.numSections > 0 && numSamples > 0)
        HWY_DYNAMIC_DISPATCH (RunCascade)
    (cascade, left, right, numSamples);
}
} // namespace resonance::CascadeKernels
#endif
