#include "editor/PluginEditor.h"
#include "tests/BufferChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// Long enough for every thread to run thousands of rounds against the others, even instrumented.
constexpr int runMs = 1500;
// The editor opens and shows a few stage frames of 33 ms before it closes again.
constexpr int editorOpenMs = 120;

/** The threads that touch a processor alongside its audio thread, as hosts and the editor do. */
class ProcessorUnderLoad
{
public:
    ProcessorUnderLoad() { processor.prepareToPlay (sampleRate, blockSize); }

    /** Starts every worker; the calling (message) thread keeps opening and closing the editor. */
    void run()
    {
        std::vector<std::thread> workers;
        workers.emplace_back ([this]
                              { playAudio(); });
        workers.emplace_back ([this]
                              { automateEveryParameter(); });
        workers.emplace_back ([this]
                              { saveAndRestoreState(); });
        workers.emplace_back ([this]
                              { pollMeters(); });

        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) runMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            auto editor = std::make_unique<CorvaneAudioProcessorEditor> (processor);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (editorOpenMs);
            ++editorsOpened;
        }

        stop = true;
        for (auto& worker : workers)
            worker.join();
    }

    CorvaneAudioProcessor processor;
    std::atomic<bool> stop{false};
    std::atomic<bool> outputFinite{true}, metersFinite{true};
    std::atomic<int> blocksPlayed{0}, automationRounds{0}, stateRounds{0}, meterPolls{0};
    int editorsOpened = 0;

private:
    void playAudio()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (!stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    buffer.setSample (ch, n, 0.5f * (random.nextFloat() - 0.5f));
            processor.processBlock (buffer, midi);
            if (!testing_support::allFinite (buffer))
                outputFinite = false;
            ++blocksPlayed;
        }
    }

    void automateEveryParameter()
    {
        juce::Random random (11);
        const auto parameters = processor.getParameters();
        while (!stop)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (random.nextFloat());
            ++automationRounds;
        }
    }

    void saveAndRestoreState()
    {
        while (!stop)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++stateRounds;
        }
    }

    void pollMeters()
    {
        while (!stop)
        {
            const auto reduction = (float) processor.isSuppressorActive() + processor.latestReductionDb (0) + processor.latestReductionDb (1);
            if (!std::isfinite (reduction))
                metersFinite = false;
            ++meterPolls;
        }
    }
};
} // namespace

// Audio, automation, state, meters and editor all at once: nothing crashes, the output stays finite,
// and every thread made progress. Run under ThreadSanitizer this also proves the absence of data races.
TEST (ProcessorConcurrencyTest, AudioKeepsPlayingWhileEveryOtherThreadWorks)
{
    ProcessorUnderLoad load;
    load.run();

    EXPECT_TRUE (load.outputFinite);
    EXPECT_TRUE (load.metersFinite);
    EXPECT_GT (load.blocksPlayed, 0);
    EXPECT_GT (load.automationRounds, 0);
    EXPECT_GT (load.stateRounds, 0);
    EXPECT_GT (load.meterPolls, 0);
    EXPECT_GT (load.editorsOpened, 0);
}
