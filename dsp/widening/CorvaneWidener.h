#pragma once

#include "AdaptiveWidenerMode.h"
#include "CorrelationGuard.h"
#include "LegacyWidenerMode.h"
#include "TransientDetector.h"
#include "WidenerControls.h"
#include "WidenerSettings.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace corvane
{
/** Stereo widener for guitar: builds new side content from the decorrelated body and presence
    bands of the mid signal (never from the low band), pulls it back on transients and when the
    output drifts towards negative correlation, and adds it to the existing side. Keeps the settings,
    their smoothing and the switching between quality levels and the two modes, "Legacy" and
    "Adaptive Side V2", each of which owns its own state. */
class CorvaneWidener
{
public:
    /** The controls, set by the owner before every block. */
    using Settings = WidenerSettings;

    /** Sets every rate, cutoff and coefficient, starts the smoothed controls at the settings, then
        resets. Call before processing. */
    void prepare (double newSampleRate) noexcept;
    /** Clears the audio state of both modes; keeps settings, smoothing, quality and coefficients.
        Real-time safe. */
    void reset() noexcept;
    /** Stores the controls for the next block, which ramps towards them (quality and mode switch
        at its start). Real-time safe. */
    void setSettings (const Settings& newSettings) noexcept { settings = newSettings; }
    /** Widens channels 0 and 1 in place (a single channel is treated as L = R). Applies the
        settings at the block start; denormals are flushed meanwhile. Real-time safe. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

private:
    bool prepareBlock (int numSamples) noexcept;
    void applyQuality() noexcept;
    void resetEnteredMode (WidenerMode mode) noexcept;

    Settings settings;
    Quality activeQuality = Quality::Live;
    WidenerMode activeMode = WidenerMode::Legacy;

    WidenerControls controls;
    TransientDetector midTransient; // shared by both modes; survives quality and mode changes
    CorrelationGuard guard;
    LegacyWidenerMode legacy;
    AdaptiveWidenerMode adaptive;
};
} // namespace corvane
