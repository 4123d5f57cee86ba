/*
 * Fills the widener and suppressor settings from the parameter readers found at construction. Each
 * detail setting takes its own parameter when its override switch is on; otherwise it follows a
 * curve of the clamped width, resonance amount or harshness amount. The curves live in the
 * anonymous namespace, so the two public methods only read parameters and combine values.
 */
#include "processor/ControlMapping.h"

#include "dsp/Smoothing.h"
#include "processor/ParameterTable.h"

#include <cmath>

namespace
{
using corvane::smoothstep;
float clamp01 (float x) noexcept
{
    return juce::jlimit (0.0f, 1.0f, x);
}

// The curves are written in single precision, operation for operation, so that a change of
// compiler or optimisation level cannot move them.
float automaticDepth (float w) noexcept
{
    return 0.46f + 0.46f * smoothstep (w);
}
float automaticBodyWidth (float w) noexcept
{
    // (w - 0.02) / 0.9 stretches w from 0.02..0.92 over 0..1 and clamps it, so the body width
    // stays 0 below 0.02 and reaches its ceiling of 0.9 from 0.92 upwards.
    return 0.9f * std::pow (smoothstep (clamp01 ((w - 0.02f) / (0.92f - 0.02f))), 0.82f);
}
float automaticPresenceWidth (float w) noexcept
{
    return std::pow (smoothstep (clamp01 ((w - 0.14f) / (1.0f - 0.14f))), 0.9f);
}
float automaticMotion (float w) noexcept
{
    // Motion stays 0 up to w = 0.4 and then rises over 0.4..1; squaring the eased value keeps the
    // onset gentle.
    const auto s = smoothstep (clamp01 ((w - 0.4f) / 0.6f));
    return 0.4f * s * s;
}
float automaticTrimDb (float w) noexcept
{
    // For example, w = 0.5 gives 0.1625 dB and w = 1 gives 0.65 dB.
    return 0.65f * w * w;
}

// Harshness: sensitivity keeps rising to 1 above h = 0.35 while the reduction range stays at 8.25 dB.
float automaticHarshnessSensitivity (float h) noexcept
{
    // Two straight segments meet at h = 0.35, value 0.525: h = 0 gives 0.35, h = 1 gives 1, and h
    // = 0.675 gives 0.525 + 0.475 * 0.5 = 0.7625.
    return h <= 0.35f ? 0.35f + (0.525f - 0.35f) * (h / 0.35f)
                      : 0.525f + (1.0f - 0.525f) * (h - 0.35f) / 0.65f;
}
float automaticHarshnessMaxReductionDb (float h) noexcept
{
    // For example, h = 0.175 gives 3 + 5.25 * 0.5 = 5.625 dB; from h = 0.35 it holds at 8.25 dB.
    return h <= 0.35f ? 3.0f + 5.25f * (h / 0.35f) : 8.25f;
}
} // namespace

ControlMapping::ControlMapping (const juce::AudioProcessorValueTreeState& parametersToRead)
    : parameters (parametersToRead)
{
}

ControlMapping::OverridableSetting::OverridableSetting (const juce::AudioProcessorValueTreeState& parameters, const char* detailId)
    : detail (parameters, detailId), overrideSwitch (parameters, overrideIdOf (detailId))
{
}

juce::String ControlMapping::OverridableSetting::overrideIdOf (const char* detailId)
{
    const auto* row = ParameterTable::find (detailId);
    // Every detail must have a table row with an override ID; without one, release builds return
    // an empty ID.
    jassert (row != nullptr && !row->overrideId.empty());
    return row != nullptr ? juce::String (row->overrideId.data(), row->overrideId.size()) : juce::String();
}

void ControlMapping::writeWidenerSettings (corvane::CorvaneWidener::Settings& settings) const noexcept
{
    // The clamped width feeds every automatic curve and is also stored as the width itself.
    const auto w = clamp01 (width.raw());
    settings.width = w;
    settings.depth = depth.valueOr (automaticDepth (w));
    settings.lowMonoHz = lowMono.valueOr (300.0f);
    settings.bodyWidth = bodyWidth.valueOr (automaticBodyWidth (w));
    settings.presenceWidth = presenceWidth.valueOr (automaticPresenceWidth (w));
    settings.transientProtect = transientProtect.valueOr (smoothstep (w));
    settings.motion = motion.valueOr (automaticMotion (w));
    settings.monoSafety = monoSafety.valueOr (0.0f);
    settings.outputTrimDb = outputTrim.valueOr (automaticTrimDb (w));
    settings.quality = quality.isOn() ? corvane::Quality::Studio : corvane::Quality::Live;
    settings.mode = widenerMode.isOn() ? corvane::WidenerMode::Adaptive : corvane::WidenerMode::Legacy;
}

resonance::ResonanceSuppressor::Settings ControlMapping::suppressorSettings (float resonance, float harshness) const noexcept
{
    const auto r = clamp01 (resonance);
    const auto h = clamp01 (harshness);

    resonance::ResonanceSuppressor::Settings s;
    // The curves below use the clamped copies r and h. For example, r = 0.5 gives sensitivity 0.6,
    // sharpness 0.55, attack 50 ms, release 120 ms and a maximum reduction of 15 dB.
    s.amount = resonance;
    s.sensitivity = resonanceSensitivity.valueOr (0.35f + 0.5f * r);
    s.sharpness = resonanceSharpness.valueOr (0.35f + 0.4f * r);
    s.attackMs = resonanceAttack.valueOr (70.0f - 40.0f * r);
    s.releaseMs = resonanceRelease.valueOr (160.0f - 80.0f * r);
    s.maxReductionDb = resonanceMaxReduction.valueOr (6.0f + 18.0f * r);
    s.harshnessAmount = harshness;
    s.harshnessSensitivity = harshnessSensitivity.valueOr (automaticHarshnessSensitivity (h));
    s.harshnessMaxReductionDb = harshnessMaxReduction.valueOr (automaticHarshnessMaxReductionDb (h));
    s.harshnessLowHz = harshnessLowHz.valueOr (700.0f);
    s.harshnessHighHz = harshnessHighHz.valueOr (20000.0f);
    return s;
}
