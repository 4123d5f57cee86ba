#pragma once

#include "AttenuationFilterBank.h"
#include "BinAttenuator.h"
#include "STFTProcessor.h"
#include "SuppressorSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <complex>
#include <vector>

namespace resonance
{
/** Spectral dynamic equaliser for one or two channels. Every STFT frame it attenuates bins that
    stand out from their neighbourhood (resonances) and sub-bands of a presence band that stand out
    from the rest of the spectrum (harshness); the larger attenuation wins in each bin. */
class ResonanceSuppressor
{
public:
    using Settings = SuppressorSettings;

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

    /** Zero-latency mode: the detectors still judge the frames, but their attenuation is applied by
        filters that follow it in the time domain, so process adds no delay. Takes effect in the
        next process; call reset with a change. Real-time safe. */
    void setZeroLatency (bool shouldApplyWithoutDelay) noexcept { zeroLatency = shouldApplyWithoutDelay; }

    /** Delay that process adds, in samples: the frame size, or 0 in zero-latency mode or before
        prepare. Real-time safe. */
    int getLatencySamples() const noexcept { return zeroLatency ? 0 : getFrameSize(); }

    /** Samples in one analysis frame; 0 before prepare. Real-time safe. */
    int getFrameSize() const noexcept { return channels[0].stft.getFftSize(); }

    /** Largest attenuation in dB of the channel's latest frame; safe to call from any thread. */
    float getLatestReductionDb (int channel) const noexcept;

private:
    struct Channel
    {
        STFTProcessor stft;
        BinAttenuator attenuator;
        AttenuationFilterBank filters;
        std::atomic<float> latestReductionDb{0.0f};
    };

    void processWithoutLatency (juce::AudioBuffer<float>& buffer) noexcept;
    void attenuateFrame (Channel& channel, std::complex<float>* bins) noexcept;
    void steerFilters (Channel& channel, const std::complex<float>* bins) noexcept;

    std::array<Channel, 2> channels;
    Settings settings;
    bool zeroLatency = false;

    // Zero-latency scratch: the dry input of the samples up to the next frame of each channel,
    // which the filters overwrite before the frame sees them.
    std::vector<float> dryRun;
};
} // namespace resonance
