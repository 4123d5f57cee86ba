/*
 * Checks that hosts see the processor's parameters in a fixed order with fixed IDs and flags, that
 * each host parameter is built from its row in ParameterTable, and that value texts and raw writes
 * snap to each parameter's interval. Each test gets a fresh processor from the fixture, and the
 * parameter helper looks a parameter up by ID in the processor's parameter tree, recording a
 * failure that names the ID when it is absent.
 */
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ProcessorParametersTest : ::testing::Test
{
    CorvaneAudioProcessor processor;

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }
};

// Lists the IDs in host index order: 25 base parameters, then 17 override switches, then
// zeroLatency, 43 in all.
juce::StringArray expectedHostOrder()
{
    juce::StringArray ids{"bypass", "width", "widenerMode", "depth", "lowMono", "bodyWidth", "presenceWidth",
                          "transientProtect", "motion", "monoSafety", "outputTrim", "quality", "resonanceAmount",
                          "resonanceSensitivity", "resonanceSharpness", "resonanceAttack", "resonanceRelease",
                          "resonanceMaxReduction", "harshnessAmount", "harshnessSensitivity",
                          "harshnessMaxReduction", "harshnessLowHz", "harshnessHighHz", "resonanceDeltaMonitor",
                          "resonanceBypass"};
    // Each override ID is its base plus "Manual", so index 25 is "depthManual" and index 41 is
    // "harshnessHighHzManual".
    for (const auto* base : {"depth", "lowMono", "bodyWidth", "presenceWidth", "transientProtect", "motion",
                             "monoSafety", "outputTrim", "resonanceSensitivity", "resonanceSharpness",
                             "resonanceAttack", "resonanceRelease", "resonanceMaxReduction",
                             "harshnessSensitivity", "harshnessMaxReduction", "harshnessLowHz", "harshnessHighHz"})
        ids.add (juce::String (base) + "Manual");
    ids.add ("zeroLatency"); // appended after the first release
    return ids;
}
} // namespace

// Hosts address parameters by index: the order and the IDs are part of every saved session.
TEST_F (ProcessorParametersTest, HostSeesEveryParameterInTheSavedSessionsOrder)
{
    const auto& params = processor.getParameters();
    const auto ids = expectedHostOrder();
    // Asserting the size first keeps params[i] and ids[i] in range in the loop below.
    ASSERT_EQ (params.size(), ids.size());
    for (int i = 0; i < params.size(); ++i)
    {
        // A null result means the parameter carries no ID; the assertion ends the test there
        // rather than comparing against nothing.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, ids[i]) << "index " << i;
        EXPECT_EQ (withId->getVersionHint(), 0);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
        EXPECT_EQ (withId->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }
}

// The host's view is built from the parameter table, row for row, and the table is consistent:
// every detail's override switch is an off-by-default switch named after the detail's ID, and its
// macro is a parameter.
TEST_F (ProcessorParametersTest, EveryParameterIsItsTableRow)
{
    using ParameterTable::Kind;
    // The view is copied with its explicit length, since a string_view need not end in a zero
    // byte.
    const auto text = [] (std::string_view view)
    { return juce::String (view.data(), view.size()); };
    ASSERT_EQ (processor.getParameters().size(), ParameterTable::count);
    for (const auto& row : ParameterTable::rows)
    {
        SCOPED_TRACE (text (row.id));
        auto& p = parameter (text (row.id));
        // The expected index is the row's position in the table, found by pointer difference: the
        // third row must be host index 2.
        EXPECT_EQ (p.getParameterIndex(), (int) (&row - ParameterTable::rows.data()));
        EXPECT_EQ (p.getName (100), text (row.hostName));
        EXPECT_EQ (p.getLabel(), text (row.unit));
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), row.defaultValue); // snapped to the interval
        EXPECT_EQ (p.getNormalisableRange().start, row.start);
        // Only continuous rows store their own end; for a toggle or choice the range runs over
        // step indices, so a parameter with 2 steps ends at 1.
        EXPECT_EQ (p.getNormalisableRange().end, row.kind == Kind::continuous ? row.end : (float) (p.getNumSteps() - 1));
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (&p) != nullptr, row.kind == Kind::toggle);
        if (row.kind == Kind::continuous)
        {
            auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (&p);
            ASSERT_NE (floatParameter, nullptr);
            EXPECT_EQ (floatParameter->range.interval, row.interval);
            EXPECT_EQ (floatParameter->range.skew, row.skew);
            EXPECT_FALSE (floatParameter->range.symmetricSkew);
        }
        if (row.kind == Kind::choice)
        {
            auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (&p);
            ASSERT_NE (choiceParameter, nullptr);
            // Only the first two choices are compared, so every choice row checked here has
            // exactly two.
            const juce::StringArray expected{text (row.choices[0]), text (row.choices[1])};
            EXPECT_EQ (choiceParameter->choices, expected);
        }
        // Rows with an override: the switch must exist, be a toggle that starts off, and be named
        // from this row, e.g. "depth" gives "depthManual" and "depth Manual Override".
        if (!row.overrideId.empty())
        {
            const auto* overrideRow = ParameterTable::find (row.overrideId);
            ASSERT_NE (overrideRow, nullptr);
            EXPECT_EQ (overrideRow->kind, Kind::toggle);
            EXPECT_EQ (overrideRow->defaultValue, 0.0f);
            EXPECT_EQ (text (overrideRow->id), text (row.id) + "Manual");
            EXPECT_EQ (text (overrideRow->hostName), text (row.id) + " Manual Override");
            // The macro that the override takes over from must itself be a table row.
            EXPECT_NE (ParameterTable::find (row.macroId), nullptr);
        }
    }
}

TEST_F (ProcessorParametersTest, ValueTextsAndIntervalSnapping)
{
    EXPECT_EQ (parameter ("lowMono").getCurrentValueAsText(), "300");
    EXPECT_EQ (parameter ("width").getCurrentValueAsText(), "0.500");
    EXPECT_EQ (parameter ("outputTrim").getCurrentValueAsText(), "0.0");
    EXPECT_EQ (parameter ("quality").getCurrentValueAsText(), "Live");
    EXPECT_EQ (parameter ("bypass").getCurrentValueAsText(), "Off");

    // Where a host's slider sits at the default: the skewed ranges put the low end first.
    for (const auto& [id, position] : {std::pair{"lowMono", 0.740f}, std::pair{"harshnessLowHz", 0.424f},
                                       std::pair{"harshnessHighHz", 1.0f}, std::pair{"outputTrim", 0.75f}})
        EXPECT_NEAR (parameter (id).getDefaultValue(), position, 5e-4f) << id; // positions quoted to three decimals

    // Returns what the parameter tree holds after the write, so any snapping to the interval shows
    // in the result.
    auto setRaw = [this] (const char* id, float value)
    {
        // The write must report success for every ID used below.
        EXPECT_TRUE (processor.setParameterRawValue (id, value));
        return processor.parameters.getRawParameterValue (id)->load();
    };
    // 300.4 lands on 300 and -3.27 on -3.3, while the whole values for the choices stay as
    // written.
    EXPECT_EQ (setRaw ("lowMono", 300.4f), 300.0f);
    EXPECT_NEAR (setRaw ("outputTrim", -3.27f), -3.3f, 1e-5f);
    EXPECT_EQ (setRaw ("quality", 1.0f), 1.0f);
    EXPECT_EQ (setRaw ("widenerMode", 1.0f), 1.0f);
}
