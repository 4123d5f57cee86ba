#pragma once

#include "dsp/resonance/BinAttenuator.h"
#include "dsp/resonance/ResonanceSuppressor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

/** Spectra, settings, a prepared suppressor and a channel's prepared detectors shared by the tests of the suppressor's parts. */
namespace suppressor_testing
{
using resonance::ResonanceSuppressor;
using Spectrum = std::vector<std::complex<float>>;

inline constexpr double sampleRate = 48000.0;
inline constexpr int liveOrder = 10, liveHop = 256; // 1024-sample frames, bins 46.875 Hz apart
inline constexpr int peakBin = 100;

inline ResonanceSuppressor::Settings resonanceOnly (float sensitivity, float sharpness)
{
    ResonanceSuppressor::Settings s;
    s.amount = 1.0f;
    s.sensitivity = sensitivity;
    s.sharpness = sharpness;
    return s;
}

inline ResonanceSuppressor::Settings harshnessOnly (float lowHz, float highHz, float amount)
{
    ResonanceSuppressor::Settings s;
    s.harshnessAmount = amount;
    s.harshnessSensitivity = 1.0f;
    s.harshnessLowHz = lowHz;
    s.harshnessHighHz = highHz;
    return s;
}

// A flat spectrum of magnitude 1 with alternating phases, as the bins of broadband noise.
inline Spectrum flatSpectrum (int numBins)
{
    Spectrum bins ((size_t) numBins);
    for (size_t i = 0; i < bins.size(); ++i)
        bins[i] = std::polar (1.0f, 0.7f * (float) i);
    return bins;
}

inline float decibels (float ratio)
{
    return 20.0f * std::log10 (ratio);
}

// Feeds the same spectrum for a number of frames; returns the attenuation in dB of every bin in the last.
inline std::vector<float> reductionsAfterFrames (resonance::BinAttenuator& attenuator, const Spectrum& input, int frames)
{
    auto output = input;
    for (int f = 0; f < frames; ++f)
    {
        output = input;
        attenuator.process (output.data());
    }

    std::vector<float> reductionsDb (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        reductionsDb[i] = -decibels (std::abs (output[i]) / std::abs (input[i]));
    return reductionsDb;
}

struct PreparedSuppressor
{
    explicit PreparedSuppressor (const ResonanceSuppressor::Settings& settings, int order = liveOrder, int hop = liveHop)
    {
        suppressor.prepare (sampleRate, order, hop);
        suppressor.setSettings (settings);
    }

    ResonanceSuppressor suppressor;
};

// One channel's detectors, fed spectra frame by frame as the suppressor feeds them.
struct PreparedAttenuator
{
    explicit PreparedAttenuator (const ResonanceSuppressor::Settings& settings, int order = liveOrder, int hop = liveHop)
    {
        attenuator.prepare (sampleRate, 1 << order, hop);
        attenuator.setSettings (settings);
    }

    resonance::BinAttenuator attenuator;
};
} // namespace suppressor_testing
