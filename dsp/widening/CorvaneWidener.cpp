/*
 * Drives the widener block by block. prepareBlock applies the stored settings at the block start:
 * bypass, quality or mode switches, and the low-mono crossover retuning. process then hands the
 * buffer to the active mode, along with the shared transient detector and correlation guard. Any
 * quality other than Studio is treated as Live, and any mode other than Adaptive as Legacy.
 */
#include "CorvaneWidener.h"

namespace corvane
{
namespace
{
Quality validQuality (Quality quality) noexcept
{
    return quality == Quality::Studio ? Quality::Studio : Quality::Live;
}
WidenerMode validMode (WidenerMode mode) noexcept
{
    return mode == WidenerMode::Adaptive ? WidenerMode::Adaptive : WidenerMode::Legacy;
}
} // namespace

void CorvaneWidener::prepare (double newSampleRate) noexcept
{
    legacy.prepare (newSampleRate);
    adaptive.prepare (newSampleRate);
    midTransient.prepare (newSampleRate, TransientDetector::pickAttackTimes);
    guard.prepare (newSampleRate);
    controls.prepare (newSampleRate, settings);
    // applyQuality installs the current quality in both modes before the final reset clears their
    // audio state.
    applyQuality();
    reset();
}

void CorvaneWidener::reset() noexcept
{
    legacy.reset();
    adaptive.reset();
    midTransient.reset();
    guard.reset();
    // Both modes were just cleared, so the mode is taken up directly, with no switch reset.
    activeMode = validMode (settings.mode);
}

void CorvaneWidener::process (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;
    // prepareBlock returns false when width is at or below zero, and the buffer is left as it
    // came.
    if (!prepareBlock (buffer.getNumSamples()))
        return;

    if (activeMode == WidenerMode::Adaptive)
        adaptive.process (buffer, controls, midTransient, guard);
    else
        legacy.process (buffer, controls, midTransient, guard);
}

bool CorvaneWidener::prepareBlock (int numSamples) noexcept
{
    if (settings.width <= 0.0f)
    {
        // Bypassed: the block passes untouched, and widening restarts from the dry signal later.
        controls.jumpToBypass();
        reset();
        return false;
    }

    if (validQuality (settings.quality) != activeQuality)
    {
        applyQuality();
        legacy.resetKeepingAttackDetector();
        // A quality change clears the adaptive mode and the guard but keeps the legacy attack
        // detector and the shared midTransient.
        adaptive.reset();
        guard.reset();
    }

    if (const auto mode = validMode (settings.mode); mode != activeMode)
    {
        // Only the mode being entered starts from silence; the other keeps its stale state.
        resetEnteredMode (mode);
        guard.reset();
        activeMode = mode;
    }

    controls.setTargets (settings);

    // Block rate on purpose: the crossovers are redesigned once per block, never per sample.
    const auto lowMonoHz = controls.advanceLowMonoHz (numSamples);
    legacy.setLowMonoCutoffHz (lowMonoHz);
    // Both modes are retuned, so a mode that is entered later already has the current cutoff.
    adaptive.setLowMonoCutoffHz (lowMonoHz);
    return true;
}

void CorvaneWidener::applyQuality() noexcept
{
    activeQuality = validQuality (settings.quality);
    legacy.setQuality (activeQuality);
    adaptive.setQuality (activeQuality);
}

void CorvaneWidener::resetEnteredMode (WidenerMode mode) noexcept
{
    if (mode == WidenerMode::Adaptive)
        adaptive.reset();
    else
        legacy.resetKeepingAttackDetector();
}
} // namespace corvane
