#include "ResonanceSuppressor.h"

#include "BinKernels.h"

namespace resonance
{
namespace
{
float smoothingCoeff (double hopMs, double timeConstantMs) noexcept
{
    return (float) std::exp (-hopMs / timeConstantMs);
}
} // namespace

void ResonanceSuppressor::prepare (double newSampleRate, int fftOrder, int hopSize)
{
    sampleRate = newSampleRate;

    for (auto& channel : channels)
    {
        channel.stft.prepare (fftOrder, hopSize);
        channel.resonance.prepare (channel.stft.getNumBins());
        channel.harshness.prepare (sampleRate, channel.stft.getFftSize(), channel.stft.getHopSize());
        channel.filters.prepare (sampleRate, channel.stft.getFftSize(), channel.stft.getHopSize());
    }

    hopMs = channels[0].stft.getHopSize() * 1000.0 / sampleRate;
    updateDetectionCoefficients();

    BinKernels::selectInstructionSet();
    reductionsDb.assign ((size_t) getNumBins(), 0.0f);
    gains.assign ((size_t) getNumBins(), 1.0f);
    harshnessDb.assign ((size_t) getNumBins(), 0.0f);
    dryRun.assign ((size_t) (2 * channels[0].stft.getHopSize()), 0.0f); // a hop of each channel
    reset();
}

void ResonanceSuppressor::setSettings (const Settings& newSettings) noexcept
{
    settings = newSettings;
    updateDetectionCoefficients();
}

void ResonanceSuppressor::updateDetectionCoefficients() noexcept
{
    attackCoeff = smoothingCoeff (hopMs, std::max ((double) settings.attackMs, 1.0));
    releaseCoeff = smoothingCoeff (hopMs, std::max ((double) settings.releaseMs, 1.0));
}

void ResonanceSuppressor::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.stft.reset();
        channel.resonance.reset();
        channel.harshness.reset();
        channel.filters.reset();
        channel.latestReductionDb.store (0.0f, std::memory_order_relaxed);
    }
}

void ResonanceSuppressor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() == 0 || (settings.amount <= 0.0f && settings.harshnessAmount <= 0.0f))
        return;

    // Detections and band levels decay towards zero between resonances and would crawl through the
    // denormal range, where every multiply costs a hundred cycles. Their gains round to 1 long before.
    juce::ScopedNoDenormals noDenormals;

    if (zeroLatency)
    {
        processWithoutLatency (buffer);
        return;
    }

    // Capturing only the suppressor keeps each callback inside std::function's own storage.
    const STFTProcessor::FrameCallback frameCallbacks[] = {
        [this] (std::complex<float>* bins, int)
        { processFrame (channels[0], bins); },
        [this] (std::complex<float>* bins, int)
        { processFrame (channels[1], bins); }};

    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        channels[(size_t) ch].stft.process (samples, samples, buffer.getNumSamples(), frameCallbacks[ch]);
    }
}

void ResonanceSuppressor::processWithoutLatency (juce::AudioBuffer<float>& buffer) noexcept
{
    const STFTProcessor::FrameCallback frameCallbacks[] = {
        [this] (std::complex<float>* bins, int)
        { followFrame (channels[0], bins); },
        [this] (std::complex<float>* bins, int)
        { followFrame (channels[1], bins); }};

    auto& left = channels[0];
    auto& right = channels[1];
    if (buffer.getNumChannels() >= 2 && left.stft.samplesUntilFrame() == right.stft.samplesUntilFrame() && left.filters.isInStepWith (right.filters))
    {
        // Both channels at once, as always once they have been processed together since a reset.
        auto* leftSamples = buffer.getWritePointer (0);
        auto* rightSamples = buffer.getWritePointer (1);
        auto* leftDry = dryRun.data();
        auto* rightDry = dryRun.data() + dryRun.size() / 2;
        for (int done = 0; done < buffer.getNumSamples();)
        {
            const auto run = std::min (buffer.getNumSamples() - done, left.stft.samplesUntilFrame());
            std::copy_n (leftSamples + done, run, leftDry);
            std::copy_n (rightSamples + done, run, rightDry);
            AttenuationFilterBank::processPair (left.filters, leftSamples + done, right.filters, rightSamples + done, run);
            left.stft.analyse (leftDry, run, frameCallbacks[0]);
            right.stft.analyse (rightDry, run, frameCallbacks[1]);
            done += run;
        }
        return;
    }

    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
    {
        auto& channel = channels[(size_t) ch];
        auto* samples = buffer.getWritePointer (ch);

        // Each sample is filtered by what the frames before it decided, then joins the next frame:
        // the filters never look ahead.
        for (int done = 0; done < buffer.getNumSamples();)
        {
            const auto run = std::min (buffer.getNumSamples() - done, channel.stft.samplesUntilFrame());
            std::copy_n (samples + done, run, dryRun.data());
            channel.filters.process (samples + done, run);
            channel.stft.analyse (dryRun.data(), run, frameCallbacks[ch]);
            done += run;
        }
    }
}

void ResonanceSuppressor::followFrame (Channel& channel, std::complex<float>* bins) noexcept
{
    // The detectors judge the frame exactly as processFrame does; the bins themselves stay as they are.
    judgeFrame (channel, bins, harshnessDb.data());

    const auto [lowHz, highHz] = harshnessBandEdges();
    AttenuationFilterBank::Frame frame{reductionsDb.data(), harshnessDb.data(), {}, lowHz, highHz};
    for (int k = 0; k < HarshnessBands::numBands; ++k)
        frame.bandReductionDb[(size_t) k] = channel.harshness.getBandReductionDb (k);
    channel.latestReductionDb.store (channel.filters.follow (frame), std::memory_order_relaxed);

    channel.harshness.update (channel.resonance.getMagnitudes(), settings.harshnessSensitivity,
                              settings.harshnessMaxReductionDb, settings.harshnessAmount);
}

void ResonanceSuppressor::processSpectrum (int channel, std::complex<float>* bins, int numBins) noexcept
{
    if (juce::isPositiveAndBelow (channel, 2) && numBins == getNumBins())
        processFrame (channels[(size_t) channel], bins);
}

float ResonanceSuppressor::getLatestReductionDb (int channel) const noexcept
{
    if (!juce::isPositiveAndBelow (channel, 2))
        return 0.0f;

    return channels[(size_t) channel].latestReductionDb.load (std::memory_order_relaxed);
}

void ResonanceSuppressor::processFrame (Channel& channel, std::complex<float>* bins) noexcept
{
    channel.latestReductionDb.store (judgeFrame (channel, bins, nullptr), std::memory_order_relaxed);

    BinKernels::applyGains (reinterpret_cast<float*> (bins), gains.data(), getNumBins());

    channel.harshness.update (channel.resonance.getMagnitudes(), settings.harshnessSensitivity,
                              settings.harshnessMaxReductionDb, settings.harshnessAmount);
}

float ResonanceSuppressor::judgeFrame (Channel& channel, const std::complex<float>* bins, float* harshnessOnlyDb) noexcept
{
    const auto [lowHz, highHz] = harshnessBandEdges();
    channel.harshness.setBandEdges (lowHz, highHz);

    // Harshness sets each bin's floor from the previous frame's bands; resonance raises it where a
    // bin stands out. Both measure the bins as they came in.
    const auto frameSettings = resonanceFrameSettings();
    channel.resonance.measure (bins, frameSettings);
    channel.harshness.binReductions (reductionsDb.data());
    if (harshnessOnlyDb != nullptr)
        std::copy (reductionsDb.begin(), reductionsDb.end(), harshnessOnlyDb);
    return channel.resonance.attenuate (reductionsDb.data(), gains.data(), frameSettings);
}

ResonanceDetector::FrameSettings ResonanceSuppressor::resonanceFrameSettings() const noexcept
{
    const auto binWidthHz = (float) (sampleRate / (double) getFrameSize());
    const auto sharpness = juce::jlimit (0.0f, 1.0f, settings.sharpness);

    ResonanceDetector::FrameSettings frame;
    frame.thresholdDb = 18.0f - 13.0f * settings.sensitivity;
    frame.rangeDb = 9.0f - 6.0f * sharpness;
    frame.halfWidth = juce::jlimit (2, ResonanceDetector::maxHalfWidth, (int) std::round ((550.0f - 290.0f * sharpness) / binWidthHz));
    frame.attackCoeff = attackCoeff;
    frame.releaseCoeff = releaseCoeff;
    frame.maxReductionDb = settings.maxReductionDb;
    frame.amount = settings.amount;
    return frame;
}

std::pair<float, float> ResonanceSuppressor::harshnessBandEdges() const noexcept
{
    const auto lowHz = std::max (settings.harshnessLowHz, 20.0f);
    return {lowHz, std::max (settings.harshnessHighHz, lowHz + 200.0f)};
}
} // namespace resonance
