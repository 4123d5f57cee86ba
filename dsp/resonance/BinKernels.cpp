// Compiled once per instruction set: foreach_target includes this file again for every target.
#undef HWY_TARGET_INCLUDE
// Names this very file, so that foreach_target.h can include it again once for each instruction
// set Highway builds, each time with a different HWY_NAMESPACE.
#define HWY_TARGET_INCLUDE "dsp/resonance/BinKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include "BinKernels.h"

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include <algorithm>
#include <cmath>

// Everything up to HWY_AFTER_NAMESPACE is compiled for the current target and lives in that
// target's namespace. The exported functions below are the per-target entry points that the
// dispatch table picks from.
HWY_BEFORE_NAMESPACE();
namespace resonance::BinKernels::HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// At or above this attenuation a bin's gain is exactly 0 rather than the 1e-5 that 100 dB would
// give.
constexpr float muteReductionDb = 100.0f;
// Example: 20 dB gives exp(20 · -0.115129) = exp(-2.302585) = 0.1. The exponent is therefore never
// above 0 for a positive attenuation.
constexpr float nepersPerDecibel = -0.05f * 2.30258509f; // 10^(-dB/20) = e^(dB · -ln(10)/20)

template <class Tag>
hn::Vec<Tag> gainOf (Tag tag, hn::Vec<Tag> reductionDb)
{
    // A negative attenuation gives a gain above 1. For example, -6 dB gives about 1.995.
    const auto gain = hn::Exp (tag, hn::Mul (reductionDb, hn::Set (tag, nepersPerDecibel)));
    return hn::IfThenZeroElse (hn::Ge (reductionDb, hn::Set (tag, muteReductionDb)), gain);
}

// The one-lane tag runs the same Exp as the vector lanes, so the scalar tail of GainsOfMany
// matches the vector bins.
float GainOfOne (float reductionDb)
{
    const hn::CappedTag<float, 1> tag;
    return hn::GetLane (gainOf (tag, hn::Set (tag, reductionDb)));
}

// Whole vectors first, then a one-lane tail. With 8 lanes and count 19, bins 0 to 15 go by vector
// and 16 to 18 one at a time. Each vector is loaded before its store, so reductionsDb and gains
// may be the same array.
void GainsOfMany (const float* reductionsDb, float* gains, int count)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        hn::StoreU (gainOf (tag, hn::LoadU (tag, reductionsDb + i)), tag, gains + i);
    for (; i < count; ++i)
        gains[i] = GainOfOne (reductionsDb[i]);
}

// Offers neighbour to a sorted top three: a sorting network of min and max, exact in every lane.
template <class Vec>
void offer (Vec neighbour, Vec& first, Vec& second, Vec& third)
{
    // Example: with first, second, third at 5, 3, 1, offering 4 gives belowFirst 4 and belowSecond
    // 3. That leaves 5, 4, 3. The old third is dropped.
    const auto belowFirst = hn::Min (first, neighbour);
    first = hn::Max (first, neighbour);
    const auto belowSecond = hn::Min (second, belowFirst);
    second = hn::Max (second, belowFirst);
    third = hn::Max (third, belowSecond);
}

template <class Tag>
hn::Mask<Tag> standsOutOver (Tag tag, hn::Vec<Tag> magnitude, hn::Vec<Tag> upperFloor, float thresholdRatio)
{
    // Comparing against the mean of the three largest times the ratio. Example: magnitude 6 and
    // floor 6 give a mean of 2; with ratio 2, 6 > 4 stands out. With both at 0, the test is 1e-9 >
    // 1e-9 · ratio, which holds only for a ratio below 1.
    const auto magnitudeFloor = hn::Set (tag, 1.0e-9f); // keeps silent bins at a ratio of 0 dB
    const auto upperMean = hn::Div (upperFloor, hn::Set (tag, 3.0f));
    return hn::Gt (hn::Add (magnitude, magnitudeFloor), hn::Mul (hn::Add (upperMean, magnitudeFloor), hn::Set (tag, thresholdRatio)));
}

// Three upper neighbours from offset on.
template <class Tag>
hn::Vec<Tag> tripleSum (Tag tag, const float* magnitudes, int i, int offset)
{
    // Each lane reads magnitudes i + offset to i + offset + 2. Callers keep offset + 2 within
    // halfWidth, so no read passes the hi + halfWidth entries required.
    const auto* first = magnitudes + i + offset;
    return hn::Add (hn::Add (hn::LoadU (tag, first), hn::LoadU (tag, first + 1)), hn::LoadU (tag, first + 2));
}

// Any three upper neighbours sum to no more than the three largest. The margin, far above the few
// ulp by which the sums may round differently, keeps the bound below the exact floor.
template <class Tag>
hn::Vec<Tag> withMargin (Tag tag, hn::Vec<Tag> bound)
{
    // Example: a triple summing to 9 becomes a bound of 8.99991.
    return hn::Mul (bound, hn::Set (tag, 0.99999f));
}

template <class Tag>
void findUpperNeighboursAt (Tag tag, const UpperNeighbours& neighbours, int i)
{
    // Most bins of a dense spectrum sit well inside their neighbourhood: the nearest three settle
    // them. Beside a strong partial, the loudest of the neighbourhood's consecutive triples does.
    const auto* magnitudes = neighbours.magnitudes;
    const auto halfWidth = neighbours.halfWidth;
    const auto magnitude = hn::LoadU (tag, magnitudes + i);
    // With halfWidth 2 only two upper neighbours exist, and their sum is already the whole floor,
    // the third largest being 0.
    auto bound = halfWidth >= 3 ? tripleSum (tag, magnitudes, i, 1)
                                : hn::Add (hn::LoadU (tag, magnitudes + i + 1), hn::LoadU (tag, magnitudes + i + 2));
    // A single lane that stands out sends the whole vector on to the wider search or the exact
    // path.
    auto settled = hn::AllFalse (tag, standsOutOver (tag, magnitude, withMargin (tag, bound), neighbours.thresholdRatio));
    if (!settled && halfWidth >= 6)
    {
        // Disjoint triples at offsets 4, 7, 10 and so on, each lying wholly inside halfWidth. With
        // halfWidth 8 only offset 4 fits, and neighbours 7 and 8 are left out. The maximum is
        // still a lower bound of the true floor. Below halfWidth 6 no second triple fits.
        for (int offset = 4; offset + 2 <= halfWidth; offset += 3)
            bound = hn::Max (bound, tripleSum (tag, magnitudes, i, offset));
        settled = hn::AllFalse (tag, standsOutOver (tag, magnitude, withMargin (tag, bound), neighbours.thresholdRatio));
    }
    if (settled)
    {
        // Only the floor is written here. first, second and third keep whatever they held before.
        hn::StoreU (withMargin (tag, bound), tag, neighbours.floor + i);
        return;
    }

    // Starting from zero leaves zeros where fewer than three upper neighbours are positive. Each
    // lane costs halfWidth offers.
    auto a = hn::Zero (tag), b = hn::Zero (tag), c = hn::Zero (tag);
    for (int offset = 1; offset <= halfWidth; ++offset)
        offer (hn::LoadU (tag, magnitudes + i + offset), a, b, c);
    hn::StoreU (a, tag, neighbours.first + i);
    hn::StoreU (b, tag, neighbours.second + i);
    hn::StoreU (c, tag, neighbours.third + i);
    hn::StoreU (hn::Add (hn::Add (a, b), c), tag, neighbours.floor + i);
}

void FindUpperNeighbours (const UpperNeighbours& neighbours, int lo, int hi)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = lo;
    // Lanes of one vector decide settled or exact together. The one-lane tail decides bin by bin.
    for (; i + lanes <= hi; i += lanes)
        findUpperNeighboursAt (tag, neighbours, i);
    for (; i < hi; ++i)
        findUpperNeighboursAt (hn::CappedTag<float, 1>(), neighbours, i);
}

void Magnitudes (const float* bins, float* magnitudes, int lo, int hi)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = lo;
    for (; i + lanes <= hi; i += lanes)
    {
        hn::Vec<decltype (tag)> re, im;
        // Splits the interleaved (real, imaginary) pairs into two vectors, reading 2 · lanes
        // floats from bin i on.
        hn::LoadInterleaved2 (tag, bins + 2 * i, re, im);
        hn::StoreU (hn::Sqrt (hn::Add (hn::Mul (re, re), hn::Mul (im, im))), tag, magnitudes + i);
    }
    for (; i < hi; ++i)
        magnitudes[i] = std::sqrt (bins[2 * i] * bins[2 * i] + bins[2 * i + 1] * bins[2 * i + 1]);
}

template <class Tag>
void windowSamplesAt (Tag tag, const float* samples, const float* window, float* frame, int i)
{
    hn::StoreU (hn::Mul (hn::LoadU (tag, samples + i), hn::LoadU (tag, window + i)), tag, frame + i);
}

void WindowSamples (const float* samples, const float* window, float* frame, int count)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        windowSamplesAt (tag, samples, window, frame, i);
    for (; i < count; ++i)
        windowSamplesAt (hn::CappedTag<float, 1>(), samples, window, frame, i);
}

// Separate operations rather than a fused multiply-add: the sum rounds as on every processor.
template <class Tag>
void addWindowedAt (Tag tag, float* sum, const float* frame, const float* window, int i)
{
    const auto product = hn::Mul (hn::LoadU (tag, frame + i), hn::LoadU (tag, window + i));
    hn::StoreU (hn::Add (hn::LoadU (tag, sum + i), product), tag, sum + i);
}

void AddWindowed (float* sum, const float* frame, const float* window, int count)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    for (; i + lanes <= count; i += lanes)
        addWindowedAt (tag, sum, frame, window, i);
    // The tail uses the same unfused product-then-sum as the vector lanes.
    for (; i < count; ++i)
        addWindowedAt (hn::CappedTag<float, 1>(), sum, frame, window, i);
}

void ApplyGains (float* bins, const float* gains, int count)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    for (; i + lanes <= count; i += lanes)
    {
        hn::Vec<decltype (tag)> re, im;
        hn::LoadInterleaved2 (tag, bins + 2 * i, re, im);
        const auto gain = hn::LoadU (tag, gains + i);
        // Scaling both parts by the same real gain keeps each bin's phase and scales its magnitude
        // by the gain.
        hn::StoreInterleaved2 (hn::Mul (re, gain), hn::Mul (im, gain), tag, bins + 2 * i);
    }
    for (; i < count; ++i)
    {
        bins[2 * i] *= gains[i];
        bins[2 * i + 1] *= gains[i];
    }
}

double WeightedPower (const float* magnitudes, const float* weights, int lo, int hi)
{
    const hn::ScalableTag<double> wide;
    // Each load reads exactly as many floats as there are double lanes, so PromoteTo widens them
    // one to one.
    const hn::Rebind<float, decltype (wide)> narrow; // as many floats as doubles
    const auto lanes = (int) hn::Lanes (wide);
    auto sum = hn::Zero (wide);
    int i = lo;
    for (; i + lanes <= hi; i += lanes)
    {
        const auto magnitude = hn::PromoteTo (wide, hn::LoadU (narrow, magnitudes + i));
        const auto weight = hn::PromoteTo (wide, hn::LoadU (narrow, weights + i));
        // Squaring and weighting in double. A float magnitude squared cannot overflow there.
        sum = hn::Add (sum, hn::Mul (hn::Mul (magnitude, magnitude), weight));
    }
    // The vector part is reduced before the scalar tail, which then adds its bins in bin order.
    auto total = hn::GetLane (hn::SumOfLanes (wide, sum));
    for (; i < hi; ++i)
        total += (double) magnitudes[i] * (double) magnitudes[i] * weights[i];
    return total;
}

// Returns the number of bins that stand out, written to bins.standingOut + count.
template <class Tag>
int decayQuietBinsAt (Tag tag, const QuietBins& bins, int i, int count)
{
    const auto magnitude = hn::LoadU (tag, bins.magnitudes + i);
    const auto standsOut = standsOutOver (tag, magnitude, hn::LoadU (tag, bins.upperFloor + i), bins.thresholdRatio);

    // A target of 0 never exceeds a detection, so the release applies: c · p + (1 − c) · 0.
    const auto detection = hn::LoadU (tag, bins.detection + i);
    // Example: releaseCoeff 0.9 and detection 0.5 give 0.45. With maxReductionDb 12 and amount
    // 0.5, that is 12 · 0.5 · 0.45 = 2.7 dB.
    const auto decayed = hn::Mul (hn::Set (tag, bins.releaseCoeff), detection);
    const auto resonanceDb = hn::Mul (hn::Set (tag, bins.maxReductionDb), hn::Mul (hn::Set (tag, bins.amount), decayed));
    const auto reductionDb = hn::LoadU (tag, bins.reductionsDb + i);
    // Lanes that stand out keep both their detection and their reductionsDb unchanged. Only their
    // bin numbers are reported.
    hn::StoreU (hn::IfThenElse (standsOut, detection, decayed), tag, bins.detection + i);
    hn::StoreU (hn::IfThenElse (standsOut, reductionDb, hn::Max (resonanceDb, reductionDb)), tag, bins.reductionsDb + i);

    // In a dense spectrum most vectors hold no bin that stands out, and the compressing store is slow.
    if (hn::AllFalse (tag, standsOut))
        return 0;

    const hn::RebindToSigned<Tag> indexTag;
    const auto indices = hn::Iota (indexTag, i);
    // Iota numbers the lanes i, i + 1 and so on. The compressing store packs the selected ones at
    // standingOut + count, keeping lane order, so the list stays ascending.
    return (int) hn::CompressBlendedStore (indices, hn::RebindMask (indexTag, standsOut), indexTag, bins.standingOut + count);
}

template <class Tag>
int findExcessPeaksAt (Tag tag, const ExcessPeaks& peaks, int i, int count)
{
    const auto below = hn::LoadU (tag, peaks.excessDb + i - 1);
    const auto depth = hn::LoadU (tag, peaks.excessDb + i);
    const auto above = hn::LoadU (tag, peaks.excessDb + i + 1);
    // On a flat top only the highest bin counts. With excesses of 3, 3 then 1, the lower 3 fails >
    // above and the upper 3 passes ≥ below.
    const auto isPeak = hn::And (hn::Ge (depth, hn::Set (tag, peaks.smallestDb)), hn::And (hn::Ge (depth, below), hn::Gt (depth, above)));

    // Most vectors of a frame hold no peak, and the compressing store is slow.
    if (hn::AllFalse (tag, isPeak))
        return 0;

    const hn::RebindToSigned<Tag> indexTag;
    const auto indices = hn::Iota (indexTag, i);
    return (int) hn::CompressBlendedStore (indices, hn::RebindMask (indexTag, isPeak), indexTag, peaks.peakBins + count);
}

int FindExcessPeaks (const ExcessPeaks& peaks, int numBins)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int i = 0;
    // Excess is filled for every bin before any peak test, since a test at bin i reads the excess
    // at i + 1.
    for (; i + lanes <= numBins; i += lanes)
        hn::StoreU (hn::Max (hn::Sub (hn::LoadU (tag, peaks.reductionsDb + i), hn::LoadU (tag, peaks.harshnessDb + i)), hn::Zero (tag)), tag,
                    peaks.excessDb + i);
    for (; i < numBins; ++i)
        peaks.excessDb[i] = std::max (0.0f, peaks.reductionsDb[i] - peaks.harshnessDb[i]);

    // Bins 1 to numBins - 2, each against both neighbours.
    int count = 0;
    i = 1;
    // Stopping at numBins − 1 keeps each vector's last upper read at bin numBins − 1. Below 3 bins
    // neither loop runs, and the count is 0.
    for (; i + lanes <= numBins - 1; i += lanes)
        count += findExcessPeaksAt (tag, peaks, i, count);
    for (; i < numBins - 1; ++i)
        count += findExcessPeaksAt (hn::CappedTag<float, 1>(), peaks, i, count);
    return count;
}

int DecayQuietBins (const QuietBins& bins, int lo, int hi)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    int count = 0;
    int i = lo;
    for (; i + lanes <= hi; i += lanes)
        count += decayQuietBinsAt (tag, bins, i, count);
    for (; i < hi; ++i)
        count += decayQuietBinsAt (hn::CappedTag<float, 1>(), bins, i, count);
    return count;
}

float AttenuateMagnitudes (const float* magnitudes, const float* gains, const float* reductionsDb, float* attenuated,
                           int lo, int hi)
{
    const hn::ScalableTag<float> tag;
    const auto lanes = (int) hn::Lanes (tag);
    // Starting at zero makes the result at least 0. An empty range returns 0.
    auto largest = hn::Zero (tag);
    int i = lo;
    for (; i + lanes <= hi; i += lanes)
    {
        hn::StoreU (hn::Mul (hn::LoadU (tag, magnitudes + i), hn::LoadU (tag, gains + i)), tag, attenuated + i);
        largest = hn::Max (largest, hn::LoadU (tag, reductionsDb + i));
    }
    auto result = hn::GetLane (hn::MaxOfLanes (tag, largest));
    for (; i < hi; ++i)
    {
        attenuated[i] = magnitudes[i] * gains[i];
        result = std::max (result, reductionsDb[i]);
    }
    return result;
}
} // namespace resonance::BinKernels::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace resonance::BinKernels
{
// Each export collects the per-target versions into a table. HWY_DYNAMIC_DISPATCH indexes that
// table by the best target the processor supports.
HWY_EXPORT (GainOfOne);
HWY_EXPORT (GainsOfMany);
HWY_EXPORT (FindUpperNeighbours);
HWY_EXPORT (Magnitudes);
HWY_EXPORT (WindowSamples);
HWY_EXPORT (AddWindowed);
HWY_EXPORT (ApplyGains);
HWY_EXPORT (WeightedPower);
HWY_EXPORT (DecayQuietBins);
HWY_EXPORT (AttenuateMagnitudes);
HWY_EXPORT (FindExcessPeaks);

// Plain wrappers, so callers see only the header's declarations and not Highway.
void gainsFromReductions (const float* reductionsDb, float* gains, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (GainsOfMany)
    (reductionsDb, gains, count);
}

float gainFromReduction (float reductionDb) noexcept
{
    return HWY_DYNAMIC_DISPATCH (GainOfOne) (reductionDb);
}

void findUpperNeighbours (const UpperNeighbours& neighbours, int lo, int hi) noexcept
{
    HWY_DYNAMIC_DISPATCH (FindUpperNeighbours)
    (neighbours, lo, hi);
}

void magnitudes (const float* bins, float* magnitudes, int lo, int hi) noexcept
{
    HWY_DYNAMIC_DISPATCH (Magnitudes)
    (bins, magnitudes, lo, hi);
}

void windowSamples (const float* samples, const float* window, float* frame, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (WindowSamples)
    (samples, window, frame, count);
}

void addWindowed (float* sum, const float* frame, const float* window, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (AddWindowed)
    (sum, frame, window, count);
}

void applyGains (float* bins, const float* gains, int count) noexcept
{
    HWY_DYNAMIC_DISPATCH (ApplyGains)
    (bins, gains, count);
}

double weightedPower (const float* magnitudes, const float* weights, int lo, int hi) noexcept
{
    return HWY_DYNAMIC_DISPATCH (WeightedPower) (magnitudes, weights, lo, hi);
}

int decayQuietBins (const QuietBins& bins, int lo, int hi) noexcept
{
    return HWY_DYNAMIC_DISPATCH (DecayQuietBins) (bins, lo, hi);
}

float attenuateMagnitudes (const float* magnitudes, const float* gains, const float* reductionsDb, float* attenuated,
                           int lo, int hi) noexcept
{
    return HWY_DYNAMIC_DISPATCH (AttenuateMagnitudes) (magnitudes, gains, reductionsDb, attenuated, lo, hi);
}

int findExcessPeaks (const ExcessPeaks& peaks, int numBins) noexcept
{
    return HWY_DYNAMIC_DISPATCH (FindExcessPeaks) (peaks, numBins);
}

void selectInstructionSet() noexcept
{
    // Any dispatched call makes Highway choose its target, so later calls go straight to it. The
    // result is discarded.
    gainFromReduction (0.0f);
}
} // namespace resonance::BinKernels
#endif
