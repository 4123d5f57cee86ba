/*
 * Turns each FFT frame into per-bin attenuation. judge runs the resonance detector over the
 * harshness floor on the incoming bins. Then either process multiplies the bins by the resulting
 * gains, or steer hands the dB reductions and harshness sub-band depths to an
 * AttenuationFilterBank. Both paths end by feeding the frame's magnitudes to the harshness bands,
 * so each frame's harshness floor comes from the frame before. prepare must run first: it sizes
 * the per-bin buffers and derives the hop duration that the smoothing coefficients depend on.
 */
#include "BinAttenuator.h"

#include "BinKernels.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace resonance
{
namespace
{
// Per-hop coefficient of a one-pole smoother: a 256-sample hop at 48 kHz lasts 5.33 ms, so a 10 ms
// time constant gives exp(-0.533), about 0.59.
float smoothingCoeff (double hopMs, double timeConstantMs) noexcept
{
    return (float) std::exp (-hopMs / timeConstantMs);
}
} // namespace

void BinAttenuator::prepare (double newSampleRate, int newFftSize, int hopSize)
{
    sampleRate = newSampleRate;
    fftSize = newFftSize;
    // hopMs must be set before updateDetectionCoefficients below, which reads it.
    hopMs = hopSize * 1000.0 / sampleRate;
    const auto numBins = (size_t) (fftSize / 2 + 1);

    resonance.prepare ((int) numBins);
    harshness.prepare (sampleRate, fftSize, hopSize);
    reductionsDb.assign (numBins, 0.0f);
    gains.assign (numBins, 1.0f);
    harshnessDb.assign (numBins, 0.0f);
    BinKernels::selectInstructionSet();
    updateDetectionCoefficients();
    reset();
}

void BinAttenuator::setSettings (const SuppressorSettings& newSettings) noexcept
{
    // Settings arrive every block; the exponentials follow only a change of the times.
    const auto timesChanged = newSettings.attackMs != settings.attackMs || newSettings.releaseMs != settings.releaseMs;
    // The comparison above reads the old times, so it has to come before this assignment.
    settings = newSettings;
    if (timesChanged)
        updateDetectionCoefficients();
}

void BinAttenuator::updateDetectionCoefficients() noexcept
{
    // Times below 1 ms are held at 1 ms, which also keeps a zero time from dividing by zero.
    attackCoeff = smoothingCoeff (hopMs, std::max ((double) settings.attackMs, 1.0));
    releaseCoeff = smoothingCoeff (hopMs, std::max ((double) settings.releaseMs, 1.0));
}

void BinAttenuator::reset() noexcept
{
    resonance.reset();
    harshness.reset();
}

float BinAttenuator::process (std::complex<float>* bins) noexcept
{
    const auto largestDb = judge (bins, nullptr);
    // std::complex<float> is laid out as a real and an imaginary float, so the bins pass as
    // interleaved pairs.
    BinKernels::applyGains (reinterpret_cast<float*> (bins), gains.data(), getNumBins());
    // Runs after the gains, on the magnitudes the detector measured, so it sets the next frame's
    // floor.
    updateHarshness();
    return largestDb;
}

float BinAttenuator::steer (const std::complex<float>* bins, AttenuationFilterBank& filters) noexcept
{
    // The detectors judge the frame exactly as process does; the bins themselves stay as they are.
    judge (bins, harshnessDb.data());

    const auto [lowHz, highHz] = harshnessBandEdges();
    AttenuationFilterBank::Frame frame{reductionsDb.data(), harshnessDb.data(), {}, lowHz, highHz};
    for (int k = 0; k < HarshnessBands::numBands; ++k)
        frame.bandReductionDb[(size_t) k] = harshness.getBandReductionDb (k);
    const auto largestDb = filters.follow (frame);

    updateHarshness();
    return largestDb;
}

float BinAttenuator::judge (const std::complex<float>* bins, float* harshnessOnlyDb) noexcept
{
    const auto [lowHz, highHz] = harshnessBandEdges();
    harshness.setBandEdges (lowHz, highHz);

    // Harshness sets each bin's floor from the previous frame's bands; resonance raises it where a
    // bin stands out. Both measure the bins as they came in.
    const auto frameSettings = resonanceFrameSettings();
    resonance.measure (bins, frameSettings);
    harshness.binReductions (reductionsDb.data());
    if (harshnessOnlyDb != nullptr)
        std::copy (reductionsDb.begin(), reductionsDb.end(), harshnessOnlyDb);
    return resonance.attenuate (reductionsDb.data(), gains.data(), frameSettings);
}

void BinAttenuator::updateHarshness() noexcept
{
    harshness.update (resonance.getMagnitudes(), settings.harshnessSensitivity, settings.harshnessMaxReductionDb,
                      settings.harshnessAmount);
}

ResonanceDetector::FrameSettings BinAttenuator::resonanceFrameSettings() const noexcept
{
    const auto binWidthHz = (float) (sampleRate / (double) fftSize);
    const auto sharpness = juce::jlimit (0.0f, 1.0f, settings.sharpness);

    ResonanceDetector::FrameSettings frame;
    // Sensitivity 0 gives an 18 dB threshold; sensitivity 1 gives 5 dB.
    frame.thresholdDb = 18.0f - 13.0f * settings.sensitivity;
    frame.rangeDb = 9.0f - 6.0f * sharpness;
    // At 48 kHz with a 2048-point FFT a bin is 23.4 Hz: sharpness 0 gives 550 Hz, 23 bins each
    // side; sharpness 1 gives 260 Hz, 11 bins.
    frame.halfWidth = juce::jlimit (2, ResonanceDetector::maxHalfWidth, (int) std::round ((550.0f - 290.0f * sharpness) / binWidthHz));
    frame.attackCoeff = attackCoeff;
    frame.releaseCoeff = releaseCoeff;
    frame.maxReductionDb = settings.maxReductionDb;
    frame.amount = settings.amount;
    return frame;
}

std::pair<float, float> BinAttenuator::harshnessBandEdges() const noexcept
{
    const auto lowHz = std::max (settings.harshnessLowHz, 20.0f);
    // The high edge stays at least 200 Hz above the low edge: 700 and 800 Hz become 700 and 900
    // Hz.
    return {lowHz, std::max (settings.harshnessHighHz, lowHz + 200.0f)};
}
} // namespace resonance
