#pragma once

#include "AttenuationFilterBank.h"
#include "HarshnessBands.h"
#include "ResonanceDetector.h"
#include "SuppressorSettings.h"

#include <complex>
#include <utility>
#include <vector>

namespace resonance
{
/** One channel's frame-by-frame attenuation: the resonance and harshness detectors judge each
    frame's bins, and the larger of their attenuations either rewrites the bins or steers the
    filters of the zero-latency path. */
class BinAttenuator
{
public:
    /** Sizes the detectors for frames of fftSize samples every hopSize samples and clears them.
        Allocates: call from the set-up path. */
    void prepare (double newSampleRate, int fftSize, int hopSize);

    /** Stores the settings and updates the resonance attack and release. Real-time safe. */
    void setSettings (const SuppressorSettings& newSettings) noexcept;

    /** Clears the detectors; keeps sizes and settings. Real-time safe. */
    void reset() noexcept;

    /** Judges a frame (getNumBins() bins, DC first) and attenuates its bins in place. Returns the
        largest attenuation in dB. Real-time safe. */
    float process (std::complex<float>* bins) noexcept;

    /** Judges a frame and aims the filters at its attenuation, leaving the bins as they are.
        Returns the largest attenuation in dB the filters aim at. Real-time safe. */
    float steer (const std::complex<float>* bins, AttenuationFilterBank& filters) noexcept;

    /** Number of bins in a frame; 0 before prepare. Real-time safe. */
    int getNumBins() const noexcept { return (int) gains.size(); }

private:
    float judge (const std::complex<float>* bins, float* harshnessOnlyDb) noexcept;
    void updateHarshness() noexcept;
    void updateDetectionCoefficients() noexcept;
    ResonanceDetector::FrameSettings resonanceFrameSettings() const noexcept;
    std::pair<float, float> harshnessBandEdges() const noexcept;

    // Settings, and the sizes and timing they are read against.
    SuppressorSettings settings;
    double sampleRate = 48000.0;
    double hopMs = 0.0;
    int fftSize = 0;

    // Per-frame coefficients of the resonance detection.
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;

    // Detector state.
    ResonanceDetector resonance;
    HarshnessBands harshness;

    // Frame scratch: each bin's attenuation and gain, and the harshness part alone for the filters.
    std::vector<float> reductionsDb;
    std::vector<float> gains;
    std::vector<float> harshnessDb;
};
} // namespace resonance
