// Compiled once per instruction set: foreach_target includes this file again for every target.
#undef HWY_TARGET_INCLUDE
// foreach_target includes the file named here once per instruction set, so it must name this file.
#define HWY_TARGET_INCLUDE "dsp/resonance/SpectrumKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace resonance::SpectrumKernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// At or above this attenuation the gain is forced to 0 instead of the 1e-5 the power of ten would
// give.
constexpr float muteReductionDb = 100.0f;
// Multiplying dB by this gives the exponent for Exp: 6 dB gives −0.6908, and e^−0.6908 ≈ 0.501.
constexpr float nepersPerDecibel = -0.05f * 2.30258509f; // 10^(-dB/20) = e^(dB · -ln(10)/20)

template <class Tag>
hn::Vec<Tag> gainOf (Tag tag, hn::Vec<Tag> reductionDb)
{
    const auto gain = hn::Exp (tag, hn::Mul (reductionDb, hn::Set (tag, nepersPerDecibel)));
    // Lanes at or past the mute threshold are zeroed; the others keep the exponential.
    return hn::IfThenZeroElse (hn::Ge (reductionDb, hn::Set (tag, muteReductionDb)), gain);
}

float GainOfOne (float reductionDb)
{
    // A one-lane tag runs the same Exp arithmetic as the vector loop, so the scalar tail and
    // gainFromReduction round exactly as the full lanes do.
    const hn::CappedTag<float, 1> tag;
    return hn::GetLane (gainOf (tag, hn::Set (tag, reductionDb)));
}

void GainsOfMany (const float* reductionsDb, float* gains, int count)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    // Whole vectors with unaligned loads and stores; the remaining fewer than one vector of
    // entries go one at a time below.
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (gainOf (tag, hn::LoadU (tag, reductionsDb + i)), tag, gains + i);
    for (; i < count; ++i)
        gains[i] = GainOfOne (reductionsDb[i]);
}

// Offers neighbour to a sorted top three: a sorting network of min and max, exact in every lane.
template <class Vec>
void offer (Vec neighbour, Vec& first, Vec& second, Vec& third)
{
    // Example with first 5, second 3, third 1 and neighbour 4: belowFirst is 4 and first stays 5,
    // belowSecond is 3 and second becomes 4, third becomes 3, giving 5, 4, 3.
    const auto belowFirst = hn::Min (first, neighbour);
    first = hn::Max (first, neighbour);
    const auto belowSecond = hn::Min (second, belowFirst);
    second = hn::Max (second, belowFirst);
    third = hn::Max (third, belowSecond);
}

void LargestUpperNeighbours (const float* magnitudes, float* first, float* second, float* third, int lo, int hi,
                             int halfWidth)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = lo;
    for (; i + lanes <= hi; i += lanes)
    {
        // Starting from zeros keeps zero and negative magnitudes out of the top three, which is
        // why fewer positive neighbours leave zeros.
        auto a = hn::Zero (tag), b = hn::Zero (tag), c = hn::Zero (tag);
        // The last full vector reads up to magnitudes[hi − 1 + halfWidth], within the hi +
        // halfWidth entries the caller must provide.
        for (int offset = 1; offset <= halfWidth; ++offset)
            offer (hn::LoadU (tag, magnitudes + i + offset), a, b, c);
        hn::StoreU (a, tag, first + i);
        hn::StoreU (b, tag, second + i);
        hn::StoreU (c, tag, third + i);
    }

    // Leftover bins take the same offer network on a single lane, so their results match the
    // vector lanes.
    const hn::CappedTag<float, 1> one;
    for (; i < hi; ++i)
    {
        auto a = hn::Zero (one), b = hn::Zero (one), c = hn::Zero (one);
        for (int offset = 1; offset <= halfWidth; ++offset)
            offer (hn::LoadU (one, magnitudes + i + offset), a, b, c);
        first[i] = hn::GetLane (a);
        second[i] = hn::GetLane (b);
        third[i] = hn::GetLane (c);
    }
}
} // namespace resonance::SpectrumKernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "SpectrumKernels.h"

namespace resonance::SpectrumKernels
{
// Builds the table of per-target versions that the dynamic dispatch below picks from.
HWY_EXPORT (GainOfOne);
HWY_EXPORT (GainsOfMany);
HWY_EXPORT (LargestUpperNeighbours);

void gainsFromReductions (const float* reductionsDb, float* gains, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (GainsOfMany)
    (reductionsDb, gains, count);
}

float gainFromReduction (float reductionDb) noexcept
{
    return HWY_DYNAMIC_DISPATCH (GainOfOne) (reductionDb);
}

void largestUpperNeighbours (const float* magnitudes, float* first, float* second, float* third, int lo, int hi,
                             int halfWidth) noexcept
{
    HWY_DYNAMIC_DISPATCH (LargestUpperNeighbours)
    (magnitudes, first, second, third, lo, hi, halfWidth);
}

void selectInstructionSet() noexcept
{
    // The first dispatched call chooses the target; making it here moves that cost out of the
    // audio frames.
    gainFromReduction (0.0f);
}
} // namespace resonance::SpectrumKernels
#endif
