/*
 * Runs a two-channel spectral suppressor in one of two modes. By default each channel's
 * STFTProcessor delays the audio by a frame and passes every frame's bins to attenuateFrame, where
 * the channel's BinAttenuator may rewrite them before resynthesis. In zero-latency mode the STFT
 * only analyses: steerFilters lets the attenuator set the channel's AttenuationFilterBank, which
 * filters the audio in the time domain before those samples join the next frame. Each frame's
 * reduction goes to an atomic meter for other threads. prepare must run before process, since it
 * sizes the frame engines and dryRun.
 */
#include "ResonanceSuppressor.h"

#include <algorithm>

namespace resonance
{
void ResonanceSuppressor::prepare (double newSampleRate, int fftOrder, int hopSize)
{
    for (auto& channel : channels)
    {
        channel.stft.prepare (fftOrder, hopSize);
        // Sizes come from the STFT after it has clamped them, so an out-of-range fftOrder or
        // hopSize gives the attenuator and filters the same frame and hop the STFT really uses.
        channel.attenuator.prepare (newSampleRate, channel.stft.getFftSize(), channel.stft.getHopSize());
        channel.filters.prepare (newSampleRate, channel.stft.getFftSize(), channel.stft.getHopSize());
    }

    // The paired path uses the first half for the left dry input and the second for the right. A
    // run never exceeds samplesUntilFrame, which is at most a hop, so each half fits: hop 256
    // gives 512 floats.
    dryRun.assign ((size_t) (2 * channels[0].stft.getHopSize()), 0.0f); // a hop of each channel
    // Clears the freshly sized state so no stale history or meter survives a re-prepare.
    reset();
}

void ResonanceSuppressor::setSettings (const Settings& newSettings) noexcept
{
    // Kept here as well, because process reads both amounts to decide whether to run at all.
    settings = newSettings;
    for (auto& channel : channels)
        channel.attenuator.setSettings (settings);
}

void ResonanceSuppressor::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.stft.reset();
        channel.attenuator.reset();
        channel.filters.reset();
        channel.latestReductionDb.store (0.0f, std::memory_order_relaxed);
    }
}

void ResonanceSuppressor::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Returning early leaves the audio undelayed and feeds no frames, so the STFT history stays as
    // it was until an amount rises above 0 again.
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
        { attenuateFrame (channels[0], bins); },
        [this] (std::complex<float>* bins, int)
        { attenuateFrame (channels[1], bins); }};

    for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
    {
        auto* samples = buffer.getWritePointer (ch);
        // The same pointer serves as input and output, which the STFT allows because a run's
        // inputs are read before its outputs are written.
        channels[(size_t) ch].stft.process (samples, samples, buffer.getNumSamples(), frameCallbacks[ch]);
    }
}

void ResonanceSuppressor::processWithoutLatency (juce::AudioBuffer<float>& buffer) noexcept
{
    const STFTProcessor::FrameCallback frameCallbacks[] = {
        [this] (std::complex<float>* bins, int)
        { steerFilters (channels[0], bins); },
        [this] (std::complex<float>* bins, int)
        { steerFilters (channels[1], bins); }};

    auto& left = channels[0];
    auto& right = channels[1];
    // The channels can share one pass only while both are at the same point of their hop and their
    // filters are in step; otherwise each is processed alone below.
    if (buffer.getNumChannels() >= 2 && left.stft.samplesUntilFrame() == right.stft.samplesUntilFrame() && left.filters.isInStepWith (right.filters))
    {
        // Both channels at once, as always once they have been processed together since a reset.
        auto* leftSamples = buffer.getWritePointer (0);
        auto* rightSamples = buffer.getWritePointer (1);
        auto* leftDry = dryRun.data();
        auto* rightDry = dryRun.data() + dryRun.size() / 2;
        for (int done = 0; done < buffer.getNumSamples();)
        {
            // Each run stops at the next frame, so the frame steers the filters before any later
            // sample is filtered. With hop 256, 100 samples until the frame and a 512-sample
            // buffer, the runs are 100, 256 and 156.
            const auto run = std::min (buffer.getNumSamples() - done, left.stft.samplesUntilFrame());
            // The dry copy is taken before the filters overwrite the samples in place, so the
            // analysis judges the unfiltered input.
            std::copy_n (leftSamples + done, run, leftDry);
            std::copy_n (rightSamples + done, run, rightDry);
            AttenuationFilterBank::processPair (left.filters, leftSamples + done, right.filters, rightSamples + done, run);
            // Analysis comes after filtering, so a frame's steering only affects the next run and
            // never the samples that made up that frame.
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
            // One channel at a time, so the first hop of dryRun suffices.
            std::copy_n (samples + done, run, dryRun.data());
            channel.filters.process (samples + done, run);
            channel.stft.analyse (dryRun.data(), run, frameCallbacks[ch]);
            done += run;
        }
    }
}

void ResonanceSuppressor::attenuateFrame (Channel& channel, std::complex<float>* bins) noexcept
{
    // Relaxed ordering is enough: only this one float is shared with the reading thread.
    channel.latestReductionDb.store (channel.attenuator.process (bins), std::memory_order_relaxed);
}

void ResonanceSuppressor::steerFilters (Channel& channel, const std::complex<float>* bins) noexcept
{
    channel.latestReductionDb.store (channel.attenuator.steer (bins, channel.filters), std::memory_order_relaxed);
}

float ResonanceSuppressor::getLatestReductionDb (int channel) const noexcept
{
    // Any channel outside 0 and 1 reads as no reduction.
    if (!juce::isPositiveAndBelow (channel, 2))
        return 0.0f;

    return channels[(size_t) channel].latestReductionDb.load (std::memory_order_relaxed);
}
} // namespace resonance
