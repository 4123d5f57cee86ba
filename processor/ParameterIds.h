#pragma once

/** The parameter IDs: the names by which the host, the saved state, the audio path and the editor
    address every parameter. Plain C strings so that they can be used at compile time. Every other
    fact of a parameter is in ParameterTable.h. */
namespace ParameterIds
{
inline constexpr const char* bypass = "bypass";
inline constexpr const char* width = "width";
inline constexpr const char* widenerMode = "widenerMode";
inline constexpr const char* depth = "depth";
inline constexpr const char* lowMono = "lowMono";
inline constexpr const char* bodyWidth = "bodyWidth";
inline constexpr const char* presenceWidth = "presenceWidth";
inline constexpr const char* transientProtect = "transientProtect";
inline constexpr const char* motion = "motion";
inline constexpr const char* monoSafety = "monoSafety";
inline constexpr const char* outputTrim = "outputTrim";
inline constexpr const char* quality = "quality";
inline constexpr const char* resonanceAmount = "resonanceAmount";
inline constexpr const char* resonanceSensitivity = "resonanceSensitivity";
inline constexpr const char* resonanceSharpness = "resonanceSharpness";
inline constexpr const char* resonanceAttack = "resonanceAttack";
inline constexpr const char* resonanceRelease = "resonanceRelease";
inline constexpr const char* resonanceMaxReduction = "resonanceMaxReduction";
inline constexpr const char* harshnessAmount = "harshnessAmount";
inline constexpr const char* harshnessSensitivity = "harshnessSensitivity";
inline constexpr const char* harshnessMaxReduction = "harshnessMaxReduction";
inline constexpr const char* harshnessLowHz = "harshnessLowHz";
inline constexpr const char* harshnessHighHz = "harshnessHighHz";
inline constexpr const char* resonanceDeltaMonitor = "resonanceDeltaMonitor";
inline constexpr const char* resonanceBypass = "resonanceBypass";

// The override switches: a detail's ID followed by "Manual".
inline constexpr const char* depthManual = "depthManual";
inline constexpr const char* lowMonoManual = "lowMonoManual";
inline constexpr const char* bodyWidthManual = "bodyWidthManual";
inline constexpr const char* presenceWidthManual = "presenceWidthManual";
inline constexpr const char* transientProtectManual = "transientProtectManual";
inline constexpr const char* motionManual = "motionManual";
inline constexpr const char* monoSafetyManual = "monoSafetyManual";
inline constexpr const char* outputTrimManual = "outputTrimManual";
inline constexpr const char* resonanceSensitivityManual = "resonanceSensitivityManual";
inline constexpr const char* resonanceSharpnessManual = "resonanceSharpnessManual";
inline constexpr const char* resonanceAttackManual = "resonanceAttackManual";
inline constexpr const char* resonanceReleaseManual = "resonanceReleaseManual";
inline constexpr const char* resonanceMaxReductionManual = "resonanceMaxReductionManual";
inline constexpr const char* harshnessSensitivityManual = "harshnessSensitivityManual";
inline constexpr const char* harshnessMaxReductionManual = "harshnessMaxReductionManual";
inline constexpr const char* harshnessLowHzManual = "harshnessLowHzManual";
inline constexpr const char* harshnessHighHzManual = "harshnessHighHzManual";

// Appended after the first release's parameters.
inline constexpr const char* zeroLatency = "zeroLatency";
} // namespace ParameterIds
