#include "STFTProcessor.h"

#include "BinKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace resonance
{
void STFTProcessor::prepare (int newFftOrder, int newHopSize)
{
    fftOrder = juce::jlimit (1, 16, newFftOrder);
    fftSize = 1 << fftOrder;
    hopSize = juce::jlimit (1, fftSize, newHopSize);
    numBins = fftSize / 2 + 1;

    fft.prepare (fftOrder);
    buildWindows();
    BinKernels::selectInstructionSet();

    inputRing.assign ((size_t) fftSize, 0.0f);
    outputAccumulator.assign ((size_t) fftSize, 0.0f);
    outputFifo.assign ((size_t) hopSize, 0.0f);
    reset();
}

void STFTProcessor::buildWindows()
{
    // Square root of the periodic Hann window, so that analysis times synthesis is a Hann window.
    analysisWindow.resize ((size_t) fftSize);
    for (int i = 0; i < fftSize; ++i)
    {
        const auto phase = 6.2831855f * (float) i / (float) fftSize;
        analysisWindow[(size_t) i] = std::sqrt (std::fma (-0.5f, std::cos (phase), 0.5f));
    }

    synthesisWindow = analysisWindow;

    // The overlap-add of window products at one position gives the gain of the whole chain.
    double sum = 0.0;
    for (int k = 0; k < fftSize / hopSize; ++k)
    {
        const auto p = (size_t) ((fftSize - k * hopSize) % fftSize);
        sum += (double) analysisWindow[p] * (double) synthesisWindow[p];
    }

    // With a hop above half the frame that position holds only the window's zero; scaling by its
    // inverse would fill the output with infinities, so such hops stay unscaled by it.
    const auto overlapScale = sum > 0.0 ? (float) (1.0 / sum) : 1.0f;

    // The inverse transform returns fftSize times the frame. Its scale is a power of two, so taking
    // it into the window rounds exactly as scaling every frame would, at no cost per frame.
    const auto transformScale = 1.0f / (float) fftSize;
    for (auto& w : synthesisWindow)
        w = (w * overlapScale) * transformScale;
}

void STFTProcessor::reset() noexcept
{
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputAccumulator.begin(), outputAccumulator.end(), 0.0f);
    std::fill (outputFifo.begin(), outputFifo.end(), 0.0f);
    inputWritePos = 0;
    hopCounter = 0;
    outputReadPos = 0;
    accumulatorStart = 0;
}

void STFTProcessor::process (const float* input, float* output, int numSamples, const FrameCallback& frameCallback) noexcept
{
    if (numSamples < 1 || fftSize == 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        // Until the next frame falls due, samples only pass through the ring and the FIFO. All of a
        // run's inputs are read before its outputs are written, so in-place use stays safe.
        const auto run = pushInput (input + done, numSamples - done);
        std::copy_n (outputFifo.data() + outputReadPos, run, output + done);
        outputReadPos += run;
        done += run;

        if (hopCounter == hopSize)
            runFrame (frameCallback);
    }
}

void STFTProcessor::analyse (const float* input, int numSamples, const FrameCallback& frameCallback) noexcept
{
    if (numSamples < 1 || fftSize == 0)
        return;

    for (int done = 0; done < numSamples;)
    {
        done += pushInput (input + done, numSamples - done);
        if (hopCounter == hopSize)
            analyseFrame (frameCallback);
    }
}

int STFTProcessor::pushInput (const float* input, int numSamples) noexcept
{
    // Up to the next frame: the samples enter the ring and the hop counts them.
    const auto run = std::min (numSamples, hopSize - hopCounter);
    const auto untilWrap = std::min (run, fftSize - inputWritePos);
    std::copy_n (input, untilWrap, inputRing.data() + inputWritePos);
    std::copy_n (input + untilWrap, run - untilWrap, inputRing.data());
    inputWritePos = (inputWritePos + run) % fftSize;
    hopCounter += run;
    return run;
}

void STFTProcessor::analyseFrame (const FrameCallback& frameCallback) noexcept
{
    hopCounter = 0;
    windowOldestFirst (fft.getSamples());
    fft.forward();
    frameCallback (fft.getBins(), numBins);
}

void STFTProcessor::runFrame (const FrameCallback& frameCallback) noexcept
{
    analyseFrame (frameCallback);
    fft.inverse();
    overlapAdd (fft.getSamples());
    releaseHop();
}

void STFTProcessor::windowOldestFirst (float* frame) const noexcept
{
    // Unroll the ring oldest first: from the write position to the end, then from the start.
    const auto oldestRun = fftSize - inputWritePos;
    BinKernels::windowSamples (inputRing.data() + inputWritePos, analysisWindow.data(), frame, oldestRun);
    BinKernels::windowSamples (inputRing.data(), analysisWindow.data() + oldestRun, frame + oldestRun, inputWritePos);
}

void STFTProcessor::overlapAdd (const float* frame) noexcept
{
    // The accumulator is a ring, so the overlap moves by an index instead of by a copy of the frame.
    auto* accumulator = outputAccumulator.data();
    const auto untilWrap = fftSize - accumulatorStart;
    BinKernels::addWindowed (accumulator + accumulatorStart, frame, synthesisWindow.data(), untilWrap);
    BinKernels::addWindowed (accumulator, frame + untilWrap, synthesisWindow.data() + untilWrap, accumulatorStart);
}

void STFTProcessor::releaseHop() noexcept
{
    // The hop's oldest entries are complete: they become the output and start the next frame's sum empty.
    auto* accumulator = outputAccumulator.data();
    const auto untilWrap = std::min (hopSize, fftSize - accumulatorStart);
    std::copy_n (accumulator + accumulatorStart, untilWrap, outputFifo.data());
    std::copy_n (accumulator, hopSize - untilWrap, outputFifo.data() + untilWrap);
    std::fill_n (accumulator + accumulatorStart, untilWrap, 0.0f);
    std::fill_n (accumulator, hopSize - untilWrap, 0.0f);

    accumulatorStart = (accumulatorStart + hopSize) % fftSize;
    outputReadPos = 0;
}
} // namespace resonance
