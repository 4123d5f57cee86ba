#pragma once

#include "processor/ParameterIds.h"

#include <array>
#include <string_view>

/** Every parameter the host sees, in host order, with every fact a host, a preset, a help text or a
    port list needs. The processor's layout, the audio thread's readers, the renderer's help, the
    LV2 ports and the checks of a host's view are all built from these rows, so adding a parameter
    is one row here plus the code that uses it.

    Hosts address parameters by index and saved states by ID: rows are only ever appended, and no
    ID, name, range or default of an existing row changes. Free of JUCE, so that a test host can
    compare what it sees of a built plug-in with it. */
namespace ParameterTable
{
enum class Kind
{
    continuous, // a float on a range, snapped to its interval
    toggle,     // off or on; raw value 0 or 1
    choice      // one of its choices; raw value its index
};

struct Row
{
    std::string_view id, hostName;
    Kind kind = Kind::continuous;
    // The range and skew of a continuous parameter; a toggle or choice runs 0 to its last index.
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    float defaultValue = 0.0f; // raw, in the parameter's own unit
    std::string_view unit;     // the label hosts show next to the value
    std::array<std::string_view, 2> choices{};
    std::string_view overrideId; // a detail's override switch; empty for every other parameter
    std::string_view macroId;    // the macro a detail follows while its override is off
};

namespace detail
{
namespace id = ParameterIds;

constexpr Row unit (const char* paramId, const char* name, float defaultValue, const char* overrideId = "", const char* macroId = "")
{
    return {paramId, name, Kind::continuous, 0.0f, 1.0f, 0.001f, 1.0f, defaultValue, "", {}, overrideId, macroId};
}

constexpr Row ranged (const char* paramId, const char* name, float start, float end, float interval, float skew,
                      float defaultValue, const char* unitLabel, const char* overrideId = "", const char* macroId = "")
{
    return {paramId, name, Kind::continuous, start, end, interval, skew, defaultValue, unitLabel, {}, overrideId, macroId};
}

constexpr Row toggle (const char* paramId, const char* name)
{
    return {paramId, name, Kind::toggle, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", {}, "", ""};
}

constexpr Row choice (const char* paramId, const char* name, const char* first, const char* second)
{
    return {paramId, name, Kind::choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", {first, second}, "", ""};
}

// 0.35 skews the Hz ranges so that the low end, where a guitar lives, gets most of the travel.
constexpr float hzSkew = 0.35f;
} // namespace detail

inline constexpr std::array rows{
    detail::toggle (detail::id::bypass, "Bypass"),
    detail::unit (detail::id::width, "Width", 0.5f),
    detail::choice (detail::id::widenerMode, "Widener Mode", "Legacy", "Adaptive Side V2"),
    detail::unit (detail::id::depth, "Depth", 0.5f, detail::id::depthManual, detail::id::width),
    detail::ranged (detail::id::lowMono, "Low Mono Frequency", 80.0f, 600.0f, 1.0f, detail::hzSkew, 300.0f, "Hz",
                    detail::id::lowMonoManual, detail::id::width),
    detail::unit (detail::id::bodyWidth, "Body Width", 0.5f, detail::id::bodyWidthManual, detail::id::width),
    detail::unit (detail::id::presenceWidth, "Presence Width", 0.7f, detail::id::presenceWidthManual, detail::id::width),
    detail::unit (detail::id::transientProtect, "Transient Protect", 0.6f, detail::id::transientProtectManual, detail::id::width),
    detail::unit (detail::id::motion, "Motion", 0.25f, detail::id::motionManual, detail::id::width),
    detail::unit (detail::id::monoSafety, "Mono Safety", 0.7f, detail::id::monoSafetyManual, detail::id::width),
    detail::ranged (detail::id::outputTrim, "Output Trim", -18.0f, 6.0f, 0.1f, 1.0f, 0.0f, "dB",
                    detail::id::outputTrimManual, detail::id::width),
    detail::choice (detail::id::quality, "Quality", "Live", "Studio"),
    detail::unit (detail::id::resonanceAmount, "Resonance Suppress", 0.0f),
    detail::unit (detail::id::resonanceSensitivity, "Resonance Sensitivity", 0.5f, detail::id::resonanceSensitivityManual,
                  detail::id::resonanceAmount),
    detail::unit (detail::id::resonanceSharpness, "Resonance Sharpness", 0.5f, detail::id::resonanceSharpnessManual,
                  detail::id::resonanceAmount),
    detail::ranged (detail::id::resonanceAttack, "Resonance Attack", 5.0f, 200.0f, 0.1f, 1.0f, 50.0f, "ms",
                    detail::id::resonanceAttackManual, detail::id::resonanceAmount),
    detail::ranged (detail::id::resonanceRelease, "Resonance Release", 20.0f, 500.0f, 0.1f, 1.0f, 120.0f, "ms",
                    detail::id::resonanceReleaseManual, detail::id::resonanceAmount),
    detail::ranged (detail::id::resonanceMaxReduction, "Resonance Max Reduction", 0.0f, 24.0f, 0.1f, 1.0f, 16.0f, "dB",
                    detail::id::resonanceMaxReductionManual, detail::id::resonanceAmount),
    detail::unit (detail::id::harshnessAmount, "Harshness", 0.0f),
    detail::unit (detail::id::harshnessSensitivity, "Harshness Sensitivity", 0.5f, detail::id::harshnessSensitivityManual,
                  detail::id::harshnessAmount),
    detail::ranged (detail::id::harshnessMaxReduction, "Harshness Max Reduction", 0.0f, 24.0f, 0.1f, 1.0f, 8.0f, "dB",
                    detail::id::harshnessMaxReductionManual, detail::id::harshnessAmount),
    detail::ranged (detail::id::harshnessLowHz, "Harshness Low", 200.0f, 6000.0f, 1.0f, detail::hzSkew, 700.0f, "Hz",
                    detail::id::harshnessLowHzManual, detail::id::harshnessAmount),
    detail::ranged (detail::id::harshnessHighHz, "Harshness High", 1000.0f, 20000.0f, 1.0f, detail::hzSkew, 20000.0f, "Hz",
                    detail::id::harshnessHighHzManual, detail::id::harshnessAmount),
    detail::toggle (detail::id::resonanceDeltaMonitor, "Resonance Delta Monitor"),
    detail::toggle (detail::id::resonanceBypass, "Resonance Bypass"),
    // The override switches are named after the detail's ID, not its display name.
    detail::toggle (detail::id::depthManual, "depth Manual Override"),
    detail::toggle (detail::id::lowMonoManual, "lowMono Manual Override"),
    detail::toggle (detail::id::bodyWidthManual, "bodyWidth Manual Override"),
    detail::toggle (detail::id::presenceWidthManual, "presenceWidth Manual Override"),
    detail::toggle (detail::id::transientProtectManual, "transientProtect Manual Override"),
    detail::toggle (detail::id::motionManual, "motion Manual Override"),
    detail::toggle (detail::id::monoSafetyManual, "monoSafety Manual Override"),
    detail::toggle (detail::id::outputTrimManual, "outputTrim Manual Override"),
    detail::toggle (detail::id::resonanceSensitivityManual, "resonanceSensitivity Manual Override"),
    detail::toggle (detail::id::resonanceSharpnessManual, "resonanceSharpness Manual Override"),
    detail::toggle (detail::id::resonanceAttackManual, "resonanceAttack Manual Override"),
    detail::toggle (detail::id::resonanceReleaseManual, "resonanceRelease Manual Override"),
    detail::toggle (detail::id::resonanceMaxReductionManual, "resonanceMaxReduction Manual Override"),
    detail::toggle (detail::id::harshnessSensitivityManual, "harshnessSensitivity Manual Override"),
    detail::toggle (detail::id::harshnessMaxReductionManual, "harshnessMaxReduction Manual Override"),
    detail::toggle (detail::id::harshnessLowHzManual, "harshnessLowHz Manual Override"),
    detail::toggle (detail::id::harshnessHighHzManual, "harshnessHighHz Manual Override"),
    detail::toggle (detail::id::zeroLatency, "Zero Latency"),
};

/** How many parameters the host sees. */
inline constexpr int count = (int) rows.size();

/** The row with this ID, or null. */
constexpr const Row* find (std::string_view parameterId)
{
    for (const auto& row : rows)
        if (row.id == parameterId)
            return &row;
    return nullptr;
}
} // namespace ParameterTable
