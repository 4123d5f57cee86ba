/*
 * Drives the processor the way a host bounces a track. stream prepares it, pulls blocks from the
 * source, keeps a dry copy, runs processBlock and passes the output to the sinks; render wraps
 * stream around in-memory buffers. The latency is read after the first block and sizes an
 * InputDelay that lines the dry copy up with the output. Once the source runs short, blocks shrink
 * until the position reaches input length plus latency. With compensation only the aligned span is
 * written. Without it, writing stops at the input's end while the tail still feeds the analysis
 * sink.
 */
#include "tools/render/OfflineRenderer.h"

#include "tools/render/InputDelay.h"

OfflineRenderer::Summary OfflineRenderer::stream (CorvaneAudioProcessor& processor, const Settings& settings, const Source& source,
                                                  const Sinks& sinks, const Progress& progress)
{
    prepare (processor, settings);
    const auto blockSize = settings.blockSize;
    juce::AudioBuffer<float> block (2, blockSize), input (2, blockSize);
    juce::MidiBuffer midi;
    InputDelay inputDelay;
    Summary summary;

    // The input's length is known once the source runs dry, the latency once the first block is
    // through. Until then every block is full; then the tail of silence flushes the latency out.
    juce::int64 position = 0;
    bool inputEnded = false, latencyKnown = false;
    for (;;)
    {
        block.clear();
        auto numSamples = blockSize;
        if (!inputEnded)
        {
            // The clamp keeps a source that returns more than asked, or a negative count, within
            // the block.
            const auto filled = juce::jlimit (0, blockSize, source.read (block, blockSize));
            summary.inputLength += filled;
            // A source that ends exactly on a block boundary is only noticed on the next read,
            // which returns 0.
            inputEnded = filled < blockSize;
        }
        if (inputEnded)
        {
            // If the input ends during the first block, latencySamples is still 0 here, because it
            // is read only after processBlock. For example, with 300 samples, blocks of 512 and
            // latency L, the first block is 300 long and the next one is min(512, L).
            const auto end = summary.inputLength + summary.latencySamples;
            // Uncompensated, a block still inside the input is cut at its end. Once the position
            // reaches that end, the loop runs on to input plus latency but writes nothing.
            const auto rawEnd = position < summary.inputLength && !settings.compensateLatency ? summary.inputLength : end;
            numSamples = (int) juce::jmin ((juce::int64) blockSize, rawEnd - position);
            // An empty source ends the loop before any block is processed, leaving inputLength 0
            // and the latency unread.
            if (numSamples <= 0)
                break;
        }
        if (source.numChannels == 1)
            spreadMonoInput (block, numSamples, settings.monoBus);
        for (int ch = 0; ch < 2; ++ch)
            input.copyFrom (ch, 0, block, source.numChannels == 1 ? 0 : ch, 0, numSamples);

        // This view over the block's first numSamples lets a short final block be processed
        // without reallocating.
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);
        const auto started = juce::Time::getHighResolutionTicks();
        processor.processBlock (view, midi);
        summary.processingSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - started);

        // std::exchange returns false only the first time, so the latency is read once, after the
        // first block, and never again.
        if (!std::exchange (latencyKnown, true))
        {
            summary.latencySamples = processor.getLatencySamples();
            // The delay is prepared before the first block's dry copy goes through it at the
            // process call below, so that block is delayed as well.
            inputDelay.prepare (summary.latencySamples);
        }
        const auto blockReductionDb = reductionDb (processor);
        summary.largestReductionDb = juce::jmax (summary.largestReductionDb, blockReductionDb);

        // Output sample j lines up with input sample j - latency; only input samples count.
        const auto latency = (juce::int64) summary.latencySamples;
        // Example with latency 100 and blocks of 512: the first block's aligned span starts at
        // 100, so its first 100 samples are skipped. From the second block on the span starts at
        // 0.
        const auto firstAligned = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, latency - position);
        // Example: input 1000, latency 100, position 1024 gives 1100 − 1024 = 76 aligned samples
        // in this block.
        const auto lastAligned = inputEnded ? (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples, summary.inputLength + latency - position)
                                            : numSamples;
        const auto alignedCount = juce::jmax (0, lastAligned - firstAligned);
        inputDelay.process (input, numSamples);
        if (alignedCount > 0)
        {
            // These are views into the dry and output blocks, not copies, starting at
            // firstAligned.
            const juce::AudioBuffer<float> alignedInput (input.getArrayOfWritePointers(), 2, firstAligned, alignedCount);
            const juce::AudioBuffer<float> alignedOutput (view.getArrayOfWritePointers(), 2, firstAligned, alignedCount);
            if (sinks.analyse)
                sinks.analyse (alignedInput, alignedOutput, alignedCount, blockReductionDb);
            // With compensation, write receives only aligned samples, so the stored output starts
            // at the input's first sample and has the input's length.
            summary.stopped = settings.compensateLatency && !sinks.write (alignedOutput, alignedCount);
        }
        // This counts the block's samples that fall before the input's end; it is 0 in the tail
        // blocks.
        const auto rawCount = (int) juce::jlimit ((juce::int64) 0, (juce::int64) numSamples,
                                                  (inputEnded ? summary.inputLength : position + numSamples) - position);
        if (!settings.compensateLatency && rawCount > 0)
            summary.stopped = !sinks.write (view, rawCount);
        if (summary.stopped)
            return summary;

        position += numSamples;
        if (progress)
        {
            // total is an estimate: the larger of the delivered and expected lengths, plus the
            // latency. expectedLength may be 0, in which case the delivered count stands in.
            const auto total = juce::jmax (summary.inputLength, source.expectedLength) + latency;
            progress (juce::jlimit (0.0, 1.0, (double) position / (double) juce::jmax ((juce::int64) 1, total)));
        }
    }
    if (progress)
        progress (1.0);
    return summary;
}

OfflineRenderer::Result OfflineRenderer::render (CorvaneAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                                 double sampleRate, int blockSize, bool monoBus, bool compensateLatency,
                                                 const Progress& progress)
{
    Result result;
    // Both modes write exactly the input's length in total, so sizing output to the input keeps
    // writePosition in range.
    result.output.setSize (2, input.getNumSamples());
    int readPosition = 0, writePosition = 0;

    Source source{juce::jmin (2, input.getNumChannels()), input.getNumSamples(), [&] (juce::AudioBuffer<float>& block, int numSamples)
                  {
                      // Past the input's end count becomes 0, which stream reads as a short read
                      // and so as the end.
                      const auto count = juce::jmin (numSamples, input.getNumSamples() - readPosition);
                      for (int ch = 0; ch < juce::jmin (2, input.getNumChannels()); ++ch)
                          block.copyFrom (ch, 0, input, ch, readPosition, count);
                      readPosition += count;
                      return count;
                  }};
    // This write sink never returns false, so an in-memory render is never stopped, and no analyse
    // sink is given.
    Sinks sinks{[&] (const juce::AudioBuffer<float>& block, int numSamples)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        result.output.copyFrom (ch, writePosition, block, ch, 0, numSamples);
                    writePosition += numSamples;
                    return true;
                },
                {}};

    const auto summary = stream (processor, {sampleRate, blockSize, monoBus, compensateLatency}, source, sinks, progress);
    result.latencySamples = summary.latencySamples;
    result.largestReductionDb = summary.largestReductionDb;
    result.processingSeconds = summary.processingSeconds;
    return result;
}

void OfflineRenderer::prepare (CorvaneAudioProcessor& processor, const Settings& settings)
{
    // The layout and rate are set before prepareToPlay; every block stream passes is at most
    // settings.blockSize samples.
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (settings.monoBus ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);
}

void OfflineRenderer::spreadMonoInput (juce::AudioBuffer<float>& block, int numSamples, bool monoBus)
{
    // A mono bus leaves the second channel to the processor, which copies the first one into it.
    if (!monoBus)
        block.copyFrom (1, 0, block, 0, 0, numSamples);
}

float OfflineRenderer::reductionDb (const CorvaneAudioProcessor& processor)
{
    // With the suppressor active, this is the larger of the two latestReductionDb readings, taken
    // once per block after processBlock.
    if (!processor.isSuppressorActive())
        return 0.0f;
    return juce::jmax (processor.latestReductionDb (0), processor.latestReductionDb (1));
}
