#pragma once

#include "AttenuationFilterBank.h"
#include "HarshnessBands.h"
#include "ResonanceDetector.h"
#include "STFTProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <complex>
#include <utility>
#include <vector>

namespace resonance
{
/** Spectral dynamic equaliser for one or two channels. Every STFT frame it attenuates bins that
    stand out from their neighbourhood (resonances) and sub-bands of a presence band that stand out
    from the rest of the spectrum (harshness); the larger attenuation wins in each bin. */
class ResonanceSuppressor
{
public:
    /** What the user controls; out-of-range values are made safe where they are used. */
    struct Settings
    {
        /** Scales the resonance attenuation; 0…1, not clamped. */
        float amount = 0.0f;
        /** Lowers the resonance threshold; 0…1. */
        float sensitivity = 0.5f;
        /** Narrows the neighbourhood and the detection range; 0…1. */
        float sharpness = 0.5f;
        /** Time constant of rising resonance detection. */
        float attackMs = 50.0f;
        /** Time constant of falling resonance detection. */
        float releaseMs = 120.0f;
        /** Resonance attenuation at full detection and amount 1. */
        float maxReductionDb = 16.0f;
        /** Scales the harshness attenuation; 0…1, not clamped. */
        float harshnessAmount = 0.0f;
        /** Lowers the harshness threshold; 0…1. */
        float harshnessSensitivity = 0.5f;
        /** Harshness attenuation at full detection and amount 1. */
        float harshnessMaxReductionDb = 8.0f;
        /** Lower edge of the harshness band. */
        float harshnessLowHz = 2000.0f;
        /** Upper edge of the harshness band. */
        float harshnessHighHz = 8000.0f;
    };

    /** Prepares both channels' frame engines (frame 2^fftOrder, hop hopSize) and clears all state.
        Allocates: call from the set-up path. */
    void prepare (double newSampleRate, int fftOrder, int hopSize);

    /** Stores the settings and updates the resonance attack and release. Real-time safe. */
    void setSettings (const Settings& newSettings) noexcept;

    /** Clears audio history, detector state and meters of both channels; keeps sizes and settings. Real-time safe. */
    void reset() noexcept;

    /** Suppresses channels 0 and 1 of the buffer in place, delaying them by the latency; further
        channels are untouched. Does nothing while both amounts are 0 or below. Real-time safe. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Runs the detectors and gains of one frame of a channel (0 or 1) on a spectrum laid out like
        the frames of process (getNumBins() bins, DC first); a spectrum of any other size is left as
        it is. For tools and tests. Real-time safe. */
    void processSpectrum (int channel, std::complex<float>* bins, int numBins) noexcept;

    /** Zero-latency mode: the detectors still judge the frames, but their attenuation is applied by
        filters that follow it in the time domain, so process adds no delay. Takes effect in the
        next process; call reset with a change. Real-time safe. */
    void setZeroLatency (bool shouldApplyWithoutDelay) noexcept { zeroLatency = shouldApplyWithoutDelay; }

    /** Delay that process adds, in samples: the frame size, or 0 in zero-latency mode or before
        prepare. Real-time safe. */
    int getLatencySamples() const noexcept { return zeroLatency ? 0 : getFrameSize(); }

    /** Samples in one analysis frame; 0 before prepare. Real-time safe. */
    int getFrameSize() const noexcept { return channels[0].stft.getFftSize(); }

    /** Number of bins in a frame; 0 before prepare. Real-time safe. */
    int getNumBins() const noexcept { return channels[0].stft.getNumBins(); }

    /** Largest attenuation in dB of the channel's latest frame; safe to call from any thread. */
    float getLatestReductionDb (int channel) const noexcept;

private:
    struct Channel
    {
        STFTProcessor stft;
        ResonanceDetector resonance;
        HarshnessBands harshness;
        AttenuationFilterBank filters;
        std::atomic<float> latestReductionDb{0.0f};
    };

    void processFrame (Channel& channel, std::complex<float>* bins) noexcept;
    void processWithoutLatency (juce::AudioBuffer<float>& buffer) noexcept;
    void followFrame (Channel& channel, std::complex<float>* bins) noexcept;
    /** Measures a frame and fills reductionsDb and gains with the attenuation the detectors decide;
        harshnessOnlyDb, when given, receives the harshness floor alone. Returns the largest
        reduction in dB. */
    float judgeFrame (Channel& channel, const std::complex<float>* bins, float* harshnessOnlyDb) noexcept;
    ResonanceDetector::FrameSettings resonanceFrameSettings() const noexcept;
    std::pair<float, float> harshnessBandEdges() const noexcept;
    void updateDetectionCoefficients() noexcept;

    // Per-channel state, settings and timing.
    std::array<Channel, 2> channels;
    Settings settings;
    double sampleRate = 48000.0;
    double hopMs = 0.0;
    bool zeroLatency = false;

    // Per-frame coefficients of the resonance detection.
    float attackCoeff = 0.0f, releaseCoeff = 0.0f;

    // Frame scratch, sized in prepare: each bin's attenuation and gain.
    std::vector<float> reductionsDb;
    std::vector<float> gains;
    // Zero-latency scratch: the harshness part of each bin's attenuation, and the dry input of
    // the samples up to the next frame, which the filters overwrite before the frame sees them.
    std::vector<float> harshnessDb;
    std::vector<float> dryRun;
};
} // namespace resonance
