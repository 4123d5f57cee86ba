#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The long-term average power spectrum of one signal by Welch's method: Hann-windowed frames that
    overlap by half, their power spectra averaged (https://doi.org/10.1109/TAU.1967.1161901). The
    frames are about 170 ms long at any rate, fine enough for third-octave bands from 31.5 Hz. Memory
    is fixed by the frame size, however long the signal. */
class WelchAverage
{
public:
    /** Sizes the frame for the rate. Allocates. */
    explicit WelchAverage (double sampleRate);

    /** Adds samples of the signal. Allocates nothing. */
    void add (const float* samples, int numSamples);

    /** The average power of each bin from 0 Hz to half the rate, scaled so that a full-scale sine
        shows about 1 in its bin. A signal shorter than one frame counts as one zero-padded frame. */
    std::vector<double> averagePower() const;

    /** Width of one bin in Hz. */
    double getBinHz() const noexcept { return binHz; }

    /** The summed average power of the bins whose centres lie in [lowHz, highHz). */
    static double bandPower (const std::vector<double>& power, double binHz, double lowHz, double highHz);

private:
    void accumulateFrame (const std::vector<float>& frame, std::vector<float>& scratch, std::vector<double>& sum) const;

    juce::dsp::FFT fft;
    std::vector<float> window, pending, workspace;
    std::vector<double> powerSum;
    int frameSize = 0, pendingCount = 0, framesAnalysed = 0;
    double binHz = 0.0, windowScale = 1.0;
};
