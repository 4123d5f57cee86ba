/*
 * Builds a long-term average power spectrum. The constructor picks an FFT size near 6 Hz per bin
 * and prepares a Hann window and buffers. add() gathers samples into a pending frame, transforms
 * each full frame into powerSum, then keeps its second half as the start of the next frame.
 * averagePower() divides the sums by the frame count, and bandPower() sums the bins of such a
 * spectrum over a frequency range.
 */
#include "tools/render/WelchAverage.h"

#include <cmath>

namespace
{
// About 6 Hz per bin: a third-octave band at 31.5 Hz still spans a bin or two.
constexpr double targetBinHz = 6.0;
// Orders 10 to 16 give frames of 1024 to 65536 samples.
constexpr int smallestOrder = 10, largestOrder = 16;

int orderFor (double sampleRate)
{
    // At 48000 Hz, log2(8000) is about 12.97, which rounds to 13, so frames are 8192 samples and
    // bins are about 5.86 Hz.
    return juce::jlimit (smallestOrder, largestOrder, (int) std::round (std::log2 (sampleRate / targetBinHz)));
}
} // namespace

WelchAverage::WelchAverage (double sampleRate)
    : fft (orderFor (sampleRate))
{
    frameSize = fft.getSize();
    binHz = sampleRate / frameSize;
    window.resize ((size_t) frameSize);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) frameSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    double windowSum = 0.0;
    for (auto w : window)
        windowSum += w;
    // A sine of amplitude 1 puts (sum(w) / 2)^2 into its bin; this scales that to 1.
    windowScale = 4.0 / (windowSum * windowSum);
    pending.assign ((size_t) frameSize, 0.0f);
    // Twice the frame size, because the real-only transform works in place on 2N floats.
    workspace.assign ((size_t) frameSize * 2, 0.0f);
    // Holds bins 0 to N/2 inclusive, from DC to Nyquist.
    powerSum.assign ((size_t) frameSize / 2 + 1, 0.0);
}

void WelchAverage::add (const float* samples, int numSamples)
{
    const auto hop = frameSize / 2;
    for (int n = 0; n < numSamples;)
    {
        // Copies only up to the end of the frame, so a long block is handled one frame at a time.
        const auto count = juce::jmin (numSamples - n, frameSize - pendingCount);
        std::copy (samples + n, samples + n + count, pending.begin() + pendingCount);
        pendingCount += count;
        n += count;
        if (pendingCount == frameSize)
        {
            accumulateFrame (pending, workspace, powerSum);
            ++framesAnalysed;
            // Keeps the second half for the next frame, which gives the 50% overlap.
            std::copy (pending.begin() + hop, pending.end(), pending.begin());
            pendingCount -= hop;
        }
    }
}

std::vector<double> WelchAverage::averagePower() const
{
    if (framesAnalysed > 0)
    {
        auto average = powerSum;
        for (auto& p : average)
            p /= framesAnalysed;
        return average;
    }

    // Shorter than one frame: what there is, padded with silence, counts as one frame.
    auto frame = pending;
    std::fill (frame.begin() + pendingCount, frame.end(), 0.0f);
    auto scratch = workspace;
    std::vector<double> power (powerSum.size(), 0.0);
    accumulateFrame (frame, scratch, power);
    return power;
}

double WelchAverage::bandPower (const std::vector<double>& power, double binHz, double lowHz, double highHz)
{
    // Bin k is centred at k times binHz, so ceil picks the first centre at or above each edge and
    // the last edge is exclusive. With binHz 5.86, the range 25 to 31.5 Hz gives bins 5 to 5.
    const auto first = juce::jmax (0, (int) std::ceil (lowHz / binHz));
    const auto last = juce::jmin ((int) power.size(), (int) std::ceil (highHz / binHz));
    double sum = 0.0;
    for (int bin = first; bin < last; ++bin)
        sum += power[(size_t) bin];
    return sum;
}

void WelchAverage::accumulateFrame (const std::vector<float>& frame, std::vector<float>& scratch, std::vector<double>& sum) const
{
    for (int n = 0; n < frameSize; ++n)
        scratch[(size_t) n] = frame[(size_t) n] * window[(size_t) n];
    std::fill (scratch.begin() + frameSize, scratch.end(), 0.0f);
    // Passing true computes only the non-negative frequencies, as interleaved real and imaginary
    // pairs.
    fft.performRealOnlyForwardTransform (scratch.data(), true);

    for (size_t bin = 0; bin < sum.size(); ++bin)
    {
        const double re = scratch[2 * bin], im = scratch[2 * bin + 1];
        sum[bin] += (re * re + im * im) * windowScale;
    }
}
