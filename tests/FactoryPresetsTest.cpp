#include "processor/FactoryPresets.h"
#include "tests/BufferChecks.h"
#include "tools/render/DemoPhrase.h"
#include "tools/render/OfflineRenderer.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const juce::File presetFolder{CORVANE_PRESETS_DIR};

std::map<juce::String, float> valuesOf (const CorvaneAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = processor.parameters.getRawParameterValue (ranged->paramID)->load();
    return values;
}

// Every parameter away from its default, so that a file which fails to restore one shows it.
void moveEveryParameterFromItsDefault (CorvaneAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
}

double rmsDb (const std::vector<float>& samples)
{
    double sum = 0.0;
    for (auto s : samples)
        sum += (double) s * s;
    return 10.0 * std::log10 (sum / (double) samples.size() + 1e-30);
}

std::vector<float> bothChannels (const juce::AudioBuffer<float>& buffer)
{
    std::vector<float> samples;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        samples.insert (samples.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + buffer.getNumSamples());
    return samples;
}

std::vector<float> monoFoldDown (const juce::AudioBuffer<float>& stereo)
{
    std::vector<float> samples ((size_t) stereo.getNumSamples());
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        samples[(size_t) i] = 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i));
    return samples;
}

std::vector<float> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto samples = bothChannels (a);
    const auto other = bothChannels (b);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] -= other[i];
    return samples;
}
} // namespace

// The committed files are the table: each one restores all 43 parameters to the table's values,
// whatever the processor held before, and the folder holds exactly one file per preset.
TEST (FactoryPresetsTest, CommittedFilesRestoreTheTableExactly)
{
    juce::StringArray expectedFiles;
    for (const auto& preset : FactoryPresets::all())
    {
        SCOPED_TRACE (preset.name);
        const auto file = presetFolder.getChildFile (FactoryPresets::fileNameFor (preset));
        expectedFiles.add (file.getFileName());
        juce::MemoryBlock saved;
        ASSERT_TRUE (file.loadFileAsData (saved)) << "missing " << file.getFullPathName() << ": run corvane-presets";

        CorvaneAudioProcessor fromFile, fromTable;
        moveEveryParameterFromItsDefault (fromFile);
        fromFile.setStateInformation (saved.getData(), (int) saved.getSize());
        ASSERT_TRUE (FactoryPresets::apply (preset, fromTable));
        EXPECT_EQ (valuesOf (fromFile), valuesOf (fromTable)) << "stale file: run corvane-presets";
    }

    juce::StringArray foundFiles;
    for (const auto& file : presetFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        foundFiles.add (file.getFileName());
    expectedFiles.sort (false);
    foundFiles.sort (false);
    EXPECT_EQ (foundFiles, expectedFiles);
}

// The table means what it says: names are unique (one file each), and every value lies inside its
// parameter's range and on its interval, so none is silently clamped or snapped when applied.
TEST (FactoryPresetsTest, EveryTableValueIsStoredAsWritten)
{
    ASSERT_GE (FactoryPresets::all().size(), 8u);
    juce::StringArray names;
    for (const auto& preset : FactoryPresets::all())
    {
        SCOPED_TRACE (preset.name);
        EXPECT_FALSE (names.contains (preset.name, true));
        names.add (preset.name);

        CorvaneAudioProcessor processor;
        ASSERT_TRUE (FactoryPresets::apply (preset, processor));
        for (const auto& setting : preset.settings)
        {
            const auto stored = processor.parameters.getRawParameterValue (setting.parameterId)->load();
            // Snapping to an interval of 0.001 may move a value by float rounding only.
            EXPECT_NEAR (stored, setting.rawValue, 1e-5f * juce::jmax (1.0f, std::abs (setting.rawValue))) << setting.parameterId;
        }
    }
}

// Every preset is a sound of its own that a player can switch to safely: finite output, level within
// 2 dB of the input, a mono fold-down that keeps the guitar, and a render audibly apart from every
// other preset's.
TEST (FactoryPresetsTest, EveryPresetRendersDistinctlyAndSafely)
{
    const auto phrase = DemoPhrase::render (sampleRate);
    const auto inputDb = rmsDb (bothChannels (phrase));
    const auto& presets = FactoryPresets::all();

    std::vector<juce::AudioBuffer<float>> renders;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        CorvaneAudioProcessor processor;
        ASSERT_TRUE (FactoryPresets::apply (preset, processor));
        auto result = OfflineRenderer::render (processor, phrase, sampleRate, blockSize, true, true);
        ASSERT_TRUE (testing_support::allFinite (result.output));
        EXPECT_NEAR (rmsDb (bothChannels (result.output)) - inputDb, 0.0, 2.0);
        EXPECT_GT (rmsDb (monoFoldDown (result.output)) - inputDb, -3.0);
        if (juce::String (preset.name) == "Live Safe Low Latency")
        {
            EXPECT_EQ (result.latencySamples, 0);
        }
        renders.push_back (std::move (result.output));
    }

    // -30 dB of difference against the signal is far above float rounding and plainly audible.
    for (size_t a = 0; a < renders.size(); ++a)
        for (size_t b = a + 1; b < renders.size(); ++b)
            EXPECT_GT (rmsDb (difference (renders[a], renders[b])) - rmsDb (bothChannels (renders[a])), -30.0)
                << presets[a].name << " sounds like " << presets[b].name;
}

// Hosts list the presets as the plug-in's programs: one per preset, named as its file, and choosing
// one sets every parameter exactly as the file does, however the host had set them. An index out of
// range changes nothing.
TEST (FactoryPresetsTest, ProgramsAreThePresetsAndChoosingOneLoadsItsFile)
{
    CorvaneAudioProcessor processor;
    const auto& presets = FactoryPresets::all();
    ASSERT_EQ (processor.getNumPrograms(), (int) presets.size());
    for (int index = 0; index < processor.getNumPrograms(); ++index)
    {
        const auto& preset = presets[(size_t) index];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (processor.getProgramName (index) + FactoryPresets::fileExtension, FactoryPresets::fileNameFor (preset));

        CorvaneAudioProcessor fromFile;
        juce::MemoryBlock saved;
        ASSERT_TRUE (presetFolder.getChildFile (FactoryPresets::fileNameFor (preset)).loadFileAsData (saved));
        fromFile.setStateInformation (saved.getData(), (int) saved.getSize());

        moveEveryParameterFromItsDefault (processor);
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), index);
        EXPECT_EQ (valuesOf (processor), valuesOf (fromFile));
        for (auto* parameter : processor.getParameters())
            EXPECT_EQ (parameter->getValue(), fromFile.getParameters()[parameter->getParameterIndex()]->getValue())
                << parameter->getName (100);
    }

    const auto before = valuesOf (processor);
    for (const auto outOfRange : {-1, processor.getNumPrograms(), 1000})
    {
        processor.setCurrentProgram (outOfRange);
        EXPECT_EQ (processor.getProgramName (outOfRange), juce::String());
    }
    EXPECT_EQ (valuesOf (processor), before);
    EXPECT_EQ (processor.getCurrentProgram(), processor.getNumPrograms() - 1);
}
