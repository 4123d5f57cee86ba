#include "ResonanceDetector.h"

#include "BinKernels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace resonance
{
namespace
{
constexpr float magnitudeFloor = 1.0e-9f; // keeps silent bins at a ratio of 0 dB

// The three largest values offered; a value must be strictly greater to displace one.
struct TopThree
{
    float first = 0.0f, second = 0.0f, third = 0.0f;

    void offer (float value) noexcept
    {
        if (value <= third)
            return;

        if (value <= second)
            third = value;
        else if (value <= first)
            third = std::exchange (second, value);
        else
            third = std::exchange (second, std::exchange (first, value));
    }

    float sum() const noexcept { return first + second + third; }
};
} // namespace

void ResonanceDetector::prepare (int newNumBins)
{
    numBins = newNumBins;
    const auto size = (size_t) std::max (numBins, 0);
    detection.assign (size, 0.0f);
    magnitudes.assign (size + maxHalfWidth, 0.0f);
    attenuatedMagnitudes.assign (size, 0.0f);
    for (auto& values : upperTopThree)
        values.assign (size, 0.0f);
    upperFloor.assign (size, 0.0f);
    standingOutBins.assign (size, 0);
}

void ResonanceDetector::reset() noexcept
{
    std::fill (detection.begin(), detection.end(), 0.0f);
}

void ResonanceDetector::measure (const std::complex<float>* bins, const FrameSettings& settings) noexcept
{
    // DC and Nyquist are nobody's neighbours.
    magnitudes[0] = 0.0f;
    BinKernels::magnitudes (reinterpret_cast<const float*> (bins), magnitudes.data(), 1, numBins - 1);
    std::fill (magnitudes.begin() + std::max (numBins - 1, 1), magnitudes.end(), 0.0f);

    findUpperNeighbourFloors (settings);
}

float ResonanceDetector::thresholdRatio (const FrameSettings& settings) noexcept
{
    // The upper neighbours alone bound the neighbourhood from below, so a bin that stays under the
    // threshold against them needs no full search. The margin is far above log10's rounding.
    return std::pow (10.0f, settings.thresholdDb / 20.0f) * 0.9999f;
}

void ResonanceDetector::findUpperNeighbourFloors (const FrameSettings& settings) noexcept
{
    // The zero padding past the last bin stands in for missing neighbours.
    BinKernels::findUpperNeighbours ({magnitudes.data(), upperTopThree[0].data(), upperTopThree[1].data(),
                                      upperTopThree[2].data(), upperFloor.data(), settings.halfWidth, thresholdRatio (settings)},
                                     1, numBins - 1);
}

float ResonanceDetector::attenuate (float* reductionsDb, float* gains, const FrameSettings& settings) noexcept
{
    if (numBins < 3)
        return 0.0f;

    // Bins under the threshold only decay, independently of each other: all of them at once. Their
    // attenuated magnitudes are then final, as every bin that stands out needs from below.
    const auto numStandingOut = BinKernels::decayQuietBins ({magnitudes.data(), upperFloor.data(), detection.data(), reductionsDb,
                                                             standingOutBins.data(), thresholdRatio (settings),
                                                             settings.releaseCoeff, settings.maxReductionDb, settings.amount},
                                                            1, numBins - 1);
    reductionsDb[0] = reductionsDb[numBins - 1] = 0.0f;
    BinKernels::gainsFromReductions (reductionsDb, gains, numBins);
    const auto largestQuietReductionDb = BinKernels::attenuateMagnitudes (magnitudes.data(), gains, reductionsDb,
                                                                          attenuatedMagnitudes.data(), 1, numBins - 1);

    // A bin that stands out ends at least at its floor, which the largest above already counted.
    const auto largestReductionDb = std::max (largestQuietReductionDb, judgeStandingOutBins (numStandingOut, reductionsDb, gains, settings));
    gains[0] = gains[numBins - 1] = 1.0f;
    return largestReductionDb;
}

float ResonanceDetector::judgeStandingOutBins (int numStandingOut, float* reductionsDb, float* gains, const FrameSettings& settings) noexcept
{
    // In ascending order: each bin sees its lower neighbours as already attenuated in this frame.
    float largestReductionDb = 0.0f;
    for (int k = 0; k < numStandingOut; ++k)
    {
        const auto i = standingOutBins[(size_t) k];
        const auto magnitude = magnitudes[(size_t) i];
        const auto ratioDb = 20.0f * std::log10 ((magnitude + magnitudeFloor) / (neighbourhoodMean (i, settings.halfWidth) + magnitudeFloor));
        const auto target = std::clamp ((ratioDb - settings.thresholdDb) / settings.rangeDb, 0.0f, 1.0f);

        auto& smoothed = detection[(size_t) i];
        const auto coeff = target > smoothed ? settings.attackCoeff : settings.releaseCoeff;
        smoothed = coeff * smoothed + (1.0f - coeff) * target;

        // reductionsDb still holds this bin's floor: the quiet bins' step let bins that stand out be.
        reductionsDb[i] = std::max (settings.maxReductionDb * (settings.amount * smoothed), reductionsDb[i]);
        gains[i] = BinKernels::gainFromReduction (reductionsDb[i]);
        attenuatedMagnitudes[(size_t) i] = magnitude * gains[i];
        largestReductionDb = std::max (largestReductionDb, reductionsDb[i]);
    }
    return largestReductionDb;
}

float ResonanceDetector::neighbourhoodMean (int bin, int halfWidth) const noexcept
{
    // Lower neighbours as attenuated in this frame; the upper ones as they came in, whose three
    // largest are already known. The same three values win whichever order they are offered in.
    TopThree top;
    for (int j = std::max (bin - halfWidth, 1); j < bin; ++j)
        top.offer (attenuatedMagnitudes[(size_t) j]);
    for (const auto& upper : upperTopThree)
        top.offer (upper[(size_t) bin]);
    return top.sum() / 3.0f;
}
} // namespace resonance
