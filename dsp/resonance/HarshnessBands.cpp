/*
 * Turns each frame's magnitudes into per-bin harshness attenuations for one band. prepare sizes
 * the per-bin tables from the FFT size and derives the per-hop coefficients. relayout then gives
 * every bin a membership ramp, a reference share, a frequency weight and a sub-band run. update
 * sums a frame's power per sub-band and outside the band, smooths the means, and turns each
 * sub-band's excess over the reference into a smoothed attenuation that binReductions spreads over
 * the next frame's bins.
 */
#include "HarshnessBands.h"

#include "BinKernels.h"

#include <algorithm>
#include <cmath>

namespace resonance
{
namespace
{
constexpr float powerFloor = 1.0e-12f;
constexpr double energySmoothingMs = 250.0;
constexpr double detectionAttackMs = 400.0;
constexpr double detectionReleaseMs = 700.0;

// Cubic ease from 0 at t = 0 to 1 at t = 1 with flat ends, so frequencyWeight has no kinks at its
// breakpoints.
float smoothstep (float t) noexcept
{
    t = std::clamp (t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float smoothingCoeff (double hopMs, double timeConstantMs) noexcept
{
    // One-pole coefficient per hop: a 512-sample hop at 48 kHz (about 10.7 ms) against 250 ms
    // gives about 0.958.
    return (float) std::exp (-hopMs / timeConstantMs);
}
} // namespace

void HarshnessBands::prepare (double newSampleRate, int fftSize, int hopSize)
{
    sampleRate = newSampleRate;
    const auto hopMs = hopSize * 1000.0 / sampleRate;
    smoothCoeff = smoothingCoeff (hopMs, energySmoothingMs);
    // A full-scale sine puts about (fftSize / 4)^2 into its bin. Mean powers far above that (a huge
    // burst) are held here: they would take seconds to leave the 250 ms smoothing, or overflow the
    // float and stop the harshness detection for good.
    powerCeiling = (double) fftSize * (double) fftSize;
    attackCoeff = smoothingCoeff (hopMs, detectionAttackMs);
    releaseCoeff = smoothingCoeff (hopMs, detectionReleaseMs);

    const auto numBins = (size_t) (fftSize / 2 + 1);
    binHz.resize (numBins);
    for (size_t i = 0; i < numBins; ++i)
        binHz[i] = (float) (sampleRate * (double) i / (double) fftSize);
    membership.assign (numBins, 0.0f);
    referenceShare.assign (numBins, 0.0f);
    weight.assign (numBins, 0.0f);
    // relayout reads binHz and sampleRate, so it must come after both are set.
    relayout();
    reset();
}

void HarshnessBands::reset() noexcept
{
    bandEnergy.fill (0.0f);
    bandDetection.fill (0.0f);
    bandReductionDb.fill (0.0f);
    referenceEnergy = 0.0f;
}

void HarshnessBands::setBandEdges (float newLowHz, float newHighHz) noexcept
{
    if (newLowHz == lowHz && newHighHz == highHz)
        return;

    lowHz = newLowHz;
    highHz = newHighHz;
    relayout();
}

void HarshnessBands::relayout() noexcept
{
    // Invalid edges leave the previous layout as it was; until valid edges arrive every membership
    // stays 0.
    if (lowHz <= 0.0f || highHz <= lowHz)
        return;

    // Linear ramps around both edges: below the low edge, and above the high edge (kept under Nyquist).
    const auto lowRampHz = std::max (0.2f * lowHz, 1.0f);
    // Example at 48 kHz, band 2 to 8 kHz: the low ramp is 400 Hz (membership 0 at 1.6 kHz, 0.5 at
    // 2 kHz, 1 at 2.4 kHz); the high ramp is min(0.3 × 16000, 0.2 × 8000) = 1600 Hz, falling from
    // 1 at 6.4 kHz to 0 at 9.6 kHz.
    const auto highRampHz = std::max (std::min (0.3f * std::max ((float) (sampleRate / 2.0) - highHz, 0.0f), 0.2f * highHz), 1.0f);
    const auto logSpan = std::log (highHz / lowHz);
    const auto numBins = (int) binHz.size();

    // {1, 1} marks a sub-band as empty; the loop skips DC and Nyquist.
    subBandBins.fill ({1, 1});
    subBandWeightSum.fill (0.0);
    referenceWeightSum = 0.0;
    for (int i = 1; i < numBins - 1; ++i)
    {
        const auto f = binHz[(size_t) i];
        // Bins below the low edge land at position 0 and bins above the high edge at 6, clamped to
        // 5, so the outer sub-bands also hold the ramps and the zero-membership bins beyond them.
        const auto position = std::log (std::clamp (f, lowHz, highHz) / lowHz) / logSpan * (float) numBands;
        const auto subBand = std::clamp ((int) position, 0, numBands - 1);

        const auto rising = std::clamp ((f - (lowHz - lowRampHz)) / (2.0f * lowRampHz), 0.0f, 1.0f);
        const auto falling = std::clamp (((highHz + highRampHz) - f) / (2.0f * highRampHz), 0.0f, 1.0f);
        const auto share = std::min (rising, falling);
        membership[(size_t) i] = share;
        // Bins partly or wholly outside the band feed the reference, but only from 0.75 × lowHz
        // up: with a 2 kHz low edge, bins below 1.5 kHz count in neither.
        referenceShare[(size_t) i] = (share < 1.0f && f >= 0.75f * lowHz) ? 1.0f - share : 0.0f;
        weight[(size_t) i] = frequencyWeight (f);

        // Sub-band indices rise with frequency, so each sub-band is one run of bins.
        auto& range = subBandBins[(size_t) subBand];
        if (range.lo == range.hi)
            range.lo = i;
        range.hi = i + 1;
        if (share > 0.0f)
            subBandWeightSum[(size_t) subBand] += share;
        referenceWeightSum += referenceShare[(size_t) i];
    }

    // Each emphasis is the weight at the sub-band's geometric centre: sub-band 0 of a 2 to 8 kHz
    // band sits at 2000 × 2^(1/6) ≈ 2245 Hz.
    for (size_t k = 0; k < (size_t) numBands; ++k)
        subBandEmphasis[k] = frequencyWeight (lowHz * std::pow (highHz / lowHz, ((float) k + 0.5f) / (float) numBands));
}

void HarshnessBands::binReductions (float* reductionsDb) const noexcept
{
    // Zeroing first leaves DC, Nyquist and bins of empty sub-bands at 0 dB.
    std::fill (reductionsDb, reductionsDb + binHz.size(), 0.0f);
    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        const auto bandDb = bandReductionDb[k];
        for (int i = subBandBins[k].lo; i < subBandBins[k].hi; ++i)
            reductionsDb[i] = membership[(size_t) i] * bandDb * weight[(size_t) i];
    }
}

HarshnessBands::FrameSums HarshnessBands::sumPowers (const float* magnitudes) const noexcept
{
    FrameSums sums;
    for (size_t k = 0; k < (size_t) numBands; ++k)
        sums.power[k] = BinKernels::weightedPower (magnitudes, membership.data(), subBandBins[k].lo, subBandBins[k].hi);
    // The reference spans every bin but DC and Nyquist; referenceShare is 0 where membership is
    // full.
    sums.referencePower = BinKernels::weightedPower (magnitudes, referenceShare.data(), 1, (int) binHz.size() - 1);
    return sums;
}

void HarshnessBands::update (const float* magnitudes, float sensitivity, float maxReductionDb, float amount) noexcept
{
    const auto sums = sumPowers (magnitudes);
    const auto smooth = [c = smoothCoeff, ceiling = powerCeiling] (float state, double input)
    { return c * state + (1.0f - c) * (float) std::min (input, ceiling); };

    // With no reference weight the mean taken in is 0.
    referenceEnergy = smooth (referenceEnergy, referenceWeightSum > 0.0 ? sums.referencePower / referenceWeightSum : 0.0);

    for (size_t k = 0; k < (size_t) numBands; ++k)
    {
        bandEnergy[k] = smooth (bandEnergy[k], subBandWeightSum[k] > 0.0 ? sums.power[k] / subBandWeightSum[k] : 0.0);

        // Sub-bands where the ear is most sensitive trigger earlier: 6 dB per unit of weight above 1.
        const auto levelDb = 10.0f * std::log10 ((bandEnergy[k] + powerFloor) / (referenceEnergy + powerFloor));
        // powerFloor keeps silence against silence at 0 dB. Sensitivity 0 puts the base threshold
        // at 10 dB, sensitivity 1 at 0 dB.
        const auto thresholdDb = (10.0f - 10.0f * sensitivity) - 6.0f * (subBandEmphasis[k] - 1.0f);
        // Example: sensitivity 0.5 and emphasis 2 give a threshold of 5 − 6 = −1 dB, so a level of
        // 2 dB gives a target of 0.5.
        const auto target = std::clamp ((levelDb - thresholdDb) / 6.0f, 0.0f, 1.0f);

        auto& detection = bandDetection[k];
        const auto coeff = target > detection ? attackCoeff : releaseCoeff;
        detection = coeff * detection + (1.0f - coeff) * target;
        // The result reaches bins only through binReductions, so it acts on the next frame.
        bandReductionDb[k] = maxReductionDb * (amount * detection);
    }
}

float HarshnessBands::frequencyWeight (float hz) noexcept
{
    // Emphasises the presence region around 2.4 to 3.6 kHz and the air above 16 kHz.
    if (hz < 700.0f)
        return 0.7f;
    // The pieces meet without jumps: 0.7 at 700 Hz, 2 at 2.4 and 3.6 kHz, 0.8 at 8 kHz, 2.2 at 16
    // kHz.
    if (hz < 2400.0f)
        return 0.7f + 1.3f * smoothstep ((hz - 700.0f) / 1700.0f);
    if (hz <= 3600.0f)
        return 2.0f;
    if (hz < 8000.0f)
        return 2.0f - 1.2f * smoothstep ((hz - 3600.0f) / 4400.0f);
    if (hz < 16000.0f)
        return 0.8f + 1.4000001f * smoothstep ((hz - 8000.0f) / 8000.0f);
    return 2.2f;
}
} // namespace resonance
