/*
 * Tests how ControlMapping turns the processor's parameter tree into widener and suppressor
 * settings. The fixture owns a processor and a mapping built on its parameters. Each test sets raw
 * values through the processor, then reads settings back through writeWidenerSettings or
 * suppressorSettings. The tests cover the automatic curves driven by the width, resonance and
 * harshness amounts, the "Manual" switches that hand one setting to its own parameter, and NaN
 * values falling back to defaults. Each test gets a fresh fixture, so parameter values never carry
 * from one test to the next.
 */
#include "processor/ControlMapping.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct ControlMappingTest : ::testing::Test
{
    CorvaneAudioProcessor processor;
    // Members are initialised in declaration order, so the processor and its parameter tree exist
    // before the mapping is built on them.
    ControlMapping mapping{processor.parameters};

    // Sets only width and fills a default-constructed Settings, so every other field shows the
    // mapping's result for the current parameters.
    corvane::CorvaneWidener::Settings widenerAtWidth (float width)
    {
        processor.setParameterRawValue ("width", width);
        corvane::CorvaneWidener::Settings settings;
        mapping.writeWidenerSettings (settings);
        return settings;
    }
};
} // namespace

// The automatic widener curves at the ends and the middle of the width control. Tolerances are the
// precision of the quoted figures.
TEST_F (ControlMappingTest, WidenerFollowsWidthWithTheAutomaticCurves)
{
    struct Case
    {
        float width, depth, bodyWidth, presenceWidth, transientProtect, motion, trimDb;
    };
    // Width 0, 0.5 and 1. The midpoints show the curves are not all straight lines: depth lands
    // halfway (0.46, 0.69, 0.92), but trim reaches only a quarter of its end value (0.1625 of
    // 0.65) and motion far less.
    for (const auto& c : {Case{0.0f, 0.46f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                          Case{0.5f, 0.69f, 0.551f, 0.418f, 0.5f, 0.0022f, 0.1625f},
                          Case{1.0f, 0.92f, 0.9f, 1.0f, 1.0f, 0.4f, 0.65f}})
    {
        SCOPED_TRACE (c.width);
        const auto s = widenerAtWidth (c.width);
        // Width passes through exactly, not just within tolerance.
        EXPECT_EQ (s.width, c.width);
        EXPECT_NEAR (s.depth, c.depth, 5e-4f);
        EXPECT_NEAR (s.bodyWidth, c.bodyWidth, 5e-4f);
        EXPECT_NEAR (s.presenceWidth, c.presenceWidth, 5e-4f);
        EXPECT_NEAR (s.transientProtect, c.transientProtect, 5e-4f);
        EXPECT_NEAR (s.motion, c.motion, 5e-5f);
        EXPECT_NEAR (s.outputTrimDb, c.trimDb, 5e-5f);
        // These stay fixed while their Manual switches are off and quality and mode keep their
        // defaults; the next test turns on both quality and mode and expects Studio and Adaptive.
        EXPECT_EQ (s.lowMonoHz, 300.0f);
        EXPECT_EQ (s.monoSafety, 0.0f);
        EXPECT_EQ (s.quality, corvane::Quality::Live);
        EXPECT_EQ (s.mode, corvane::WidenerMode::Legacy);
    }
}

TEST_F (ControlMappingTest, OverrideSwitchesHandEachSettingToItsParameter)
{
    // Width 1 puts the automatic values at their end points; each override value below is chosen
    // to differ from them, which the second check confirms.
    processor.setParameterRawValue ("width", 1.0f);
    processor.setParameterRawValue ("quality", 1.0f);
    processor.setParameterRawValue ("widenerMode", 1.0f);
    struct Override
    {
        const char* id;
        float value;
        // A pointer to member lets one loop check whichever Settings field belongs to each
        // parameter.
        float corvane::CorvaneWidener::Settings::*field;
    };
    const Override overrides[] = {
        {"depth", 0.2f, &corvane::CorvaneWidener::Settings::depth},
        {"lowMono", 450.0f, &corvane::CorvaneWidener::Settings::lowMonoHz},
        {"bodyWidth", 0.3f, &corvane::CorvaneWidener::Settings::bodyWidth},
        {"presenceWidth", 0.1f, &corvane::CorvaneWidener::Settings::presenceWidth},
        {"transientProtect", 0.25f, &corvane::CorvaneWidener::Settings::transientProtect},
        {"motion", 0.9f, &corvane::CorvaneWidener::Settings::motion},
        {"monoSafety", 0.8f, &corvane::CorvaneWidener::Settings::monoSafety},
        {"outputTrim", -6.0f, &corvane::CorvaneWidener::Settings::outputTrimDb},
    };
    // All values are set while every Manual switch is still off, so the settings captured next are
    // purely automatic.
    for (const auto& o : overrides)
        processor.setParameterRawValue (o.id, o.value);

    corvane::CorvaneWidener::Settings automatic;
    mapping.writeWidenerSettings (automatic);
    // Switches are turned on one at a time and left on; each pass checks only the field whose
    // switch was just enabled.
    for (const auto& o : overrides)
    {
        processor.setParameterRawValue (juce::String (o.id) + "Manual", 1.0f);
        corvane::CorvaneWidener::Settings s;
        mapping.writeWidenerSettings (s);
        EXPECT_NEAR (s.*o.field, o.value, 1e-6f) << o.id;
        // Without this check an override value that happened to equal the automatic one would pass
        // the first check without proving anything.
        EXPECT_NE (automatic.*o.field, o.value) << o.id;
        EXPECT_EQ (s.quality, corvane::Quality::Studio);
        EXPECT_EQ (s.mode, corvane::WidenerMode::Adaptive);
    }
}

TEST_F (ControlMappingTest, SuppressorFollowsTheAmountsWithTheAutomaticCurves)
{
    struct Case
    {
        float r, sensitivity, sharpness, attackMs, releaseMs, maxReductionDb;
    };
    // Resonance amount 0, 0.5 and 1 move each setting in a straight line, e.g. attack 70 to 50 to
    // 30 ms and maximum reduction 6 to 15 to 24 dB.
    for (const auto& c : {Case{0.0f, 0.35f, 0.35f, 70.0f, 160.0f, 6.0f}, Case{0.5f, 0.6f, 0.55f, 50.0f, 120.0f, 15.0f},
                          Case{1.0f, 0.85f, 0.75f, 30.0f, 80.0f, 24.0f}})
    {
        processor.setParameterRawValue ("resonanceAmount", c.r);
        // The raw amounts are read back through the mapping's own members, so these are the values
        // the mapping itself sees.
        const auto s = mapping.suppressorSettings (mapping.resonanceAmount.raw(), mapping.harshnessAmount.raw());
        EXPECT_EQ (s.amount, c.r);
        EXPECT_NEAR (s.sensitivity, c.sensitivity, 1e-6f);
        EXPECT_NEAR (s.sharpness, c.sharpness, 1e-6f);
        EXPECT_NEAR (s.attackMs, c.attackMs, 1e-4f);
        EXPECT_NEAR (s.releaseMs, c.releaseMs, 1e-4f);
        EXPECT_NEAR (s.maxReductionDb, c.maxReductionDb, 1e-5f);
    }

    struct HarshCase
    {
        float h, sensitivity, maxReductionDb;
    };
    // Resonance amount is left at 1 from the loop above. Between 0 and 0.35 both sensitivity and
    // reduction rise linearly, and 0.175 lands halfway (0.4375, 5.625). At full amount reduction
    // holds at 8.25 while sensitivity reaches 1.
    for (const auto& c : {HarshCase{0.0f, 0.35f, 3.0f}, HarshCase{0.175f, 0.4375f, 5.625f},
                          HarshCase{0.35f, 0.525f, 8.25f}, HarshCase{1.0f, 1.0f, 8.25f}})
    {
        processor.setParameterRawValue ("harshnessAmount", c.h);
        const auto s = mapping.suppressorSettings (mapping.resonanceAmount.raw(), mapping.harshnessAmount.raw());
        EXPECT_NEAR (s.harshnessAmount, c.h, 1e-6f);
        EXPECT_NEAR (s.harshnessSensitivity, c.sensitivity, 1e-5f) << c.h;
        EXPECT_NEAR (s.harshnessMaxReductionDb, c.maxReductionDb, 1e-5f) << c.h;
        // The band edges stay fixed while their Manual switches are off.
        EXPECT_EQ (s.harshnessLowHz, 700.0f);
        EXPECT_EQ (s.harshnessHighHz, 20000.0f);
    }

    // With the switches on, the parameter values replace the automatic low edge and the automatic
    // attack.
    processor.setParameterRawValue ("harshnessLowHzManual", 1.0f);
    processor.setParameterRawValue ("harshnessLowHz", 1500.0f);
    processor.setParameterRawValue ("resonanceAttackManual", 1.0f);
    processor.setParameterRawValue ("resonanceAttack", 12.5f);
    EXPECT_EQ (mapping.suppressorSettings (mapping.resonanceAmount.raw(), mapping.harshnessAmount.raw()).harshnessLowHz, 1500.0f);
    EXPECT_NEAR (mapping.suppressorSettings (mapping.resonanceAmount.raw(), mapping.harshnessAmount.raw()).attackMs, 12.5f, 1e-4f);
}

// Whatever path a NaN takes into a parameter's stored value, the DSP gets the parameter's default.
TEST_F (ControlMappingTest, NonFiniteParameterValuesBecomeTheirDefaults)
{
    // Turning the switch on makes the lowMono parameter, and so its NaN, reach the settings;
    // otherwise the fixed 300 Hz would hide how the NaN is handled.
    processor.setParameterRawValue ("lowMonoManual", 1.0f);
    // Stores the NaN straight into the atomic raw value, bypassing the processor's setter.
    for (const auto* id : {"width", "resonanceAmount", "harshnessAmount", "lowMono"})
        processor.parameters.getRawParameterValue (id)->store (std::numeric_limits<float>::quiet_NaN());

    corvane::CorvaneWidener::Settings w;
    mapping.writeWidenerSettings (w);
    const auto s = mapping.suppressorSettings (mapping.resonanceAmount.raw(), mapping.harshnessAmount.raw());
    // The defaults are width 0.5, low mono 300 Hz and zero for both suppressor amounts.
    EXPECT_EQ (w.width, 0.5f);
    EXPECT_EQ (w.lowMonoHz, 300.0f);
    EXPECT_EQ (s.amount, 0.0f);
    EXPECT_EQ (s.harshnessAmount, 0.0f);
    // Values derived from the NaN inputs must be finite as well.
    EXPECT_TRUE (std::isfinite (w.depth) && std::isfinite (w.outputTrimDb) && std::isfinite (s.sensitivity));
}
