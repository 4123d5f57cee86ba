/*
 * Synthesises extra side signal for an adaptive stereo widener, working chunk by chunk on mid/side
 * data. processChunk runs a fixed pipeline: splitMid splits the mid into body and presence bands
 * while tracking mid transients, modulationDepths sets per-sample depths for the decorrelator's
 * four branches, shapeSides turns branch differences into filtered body and presence sides,
 * synthesiseSide weights them by the controls, and limitAndGuard limits the side-to-mid ratio and
 * applies the correlation guard before adding the result to chunk.side. Filter, detector, power
 * and limiter state persists between chunks; prepare derives coefficients from the sample rate and
 * then resets that state.
 */
#include "AdaptiveWidenerMode.h"

#include "MidSideLoop.h"

namespace corvane
{
void AdaptiveWidenerMode::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    splitter.prepare (sampleRate);
    decorrelator.prepare (sampleRate);
    bodySideHighPass.prepare (sampleRate, GuitarBandSplitter::defaultLowCutoffHz);
    presenceSideLowPass.prepare (sampleRate, AdaptiveTuning::liveSideCutoffHz);
    sideTransient.prepare (sampleRate, AdaptiveTuning::sideAttackTimes);
    // The power and limiter smoothing coefficients depend on the sample rate, so they are
    // recomputed on every prepare.
    powerCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::powerMs);
    limiterFallCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::limiterFallMs);
    limiterRiseCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::limiterRiseMs);
    reset();
}

void AdaptiveWidenerMode::setQuality (Quality quality) noexcept
{
    decorrelator.setQuality (quality);
    presenceSideLowPass.setCutoffHz (quality == Quality::Studio ? AdaptiveTuning::studioSideCutoffHz : AdaptiveTuning::liveSideCutoffHz);
    // The low-pass state is cleared after its cutoff changes rather than carried into the new
    // response.
    presenceSideLowPass.reset();
}

void AdaptiveWidenerMode::setLowMonoCutoffHz (float hz) noexcept
{
    splitter.setLowCutoffHz (hz);
    // The body side is high-passed at the same frequency that splits off the low band, so
    // synthesised body side is kept out of the range below the mono cutoff.
    bodySideHighPass.setCutoffHz (hz);
}

void AdaptiveWidenerMode::reset() noexcept
{
    splitter.reset();
    decorrelator.reset();
    presenceSideLowPass.reset();
    sideTransient.reset();
    midPower = sidePower = 0.0f;
    // A limiter gain of 1 means no reduction, so a reset starts the side unlimited.
    limiterGain = 1.0f;
    bodySideHighPass.reset();
}

void AdaptiveWidenerMode::process (juce::AudioBuffer<float>& buffer, WidenerControls& controls,
                                   TransientDetector& midTransient, CorrelationGuard& guard) noexcept
{
    forEachMidSideChunk (buffer, controls, [&] (MidSideChunk& chunk) noexcept
                         { processChunk (chunk, midTransient, guard); });
}

void AdaptiveWidenerMode::processChunk (MidSideChunk& chunk, TransientDetector& midTransient, CorrelationGuard& guard) noexcept
{
    ChunkSamples body, presence, midHold;
    splitMid (chunk, midTransient, body, presence, midHold);

    ChunkLanes modDepths, branches;
    modulationDepths (chunk, modDepths);
    decorrelator.process (body, presence, modDepths, branches, chunk.numSamples);

    ChunkSamples bodySide, presenceSide, synth;
    shapeSides (branches, chunk.numSamples, bodySide, presenceSide);
    synthesiseSide (chunk, midHold, bodySide, presenceSide, synth);
    limitAndGuard (chunk, synth, guard);
}

void AdaptiveWidenerMode::splitMid (const MidSideChunk& chunk, TransientDetector& midTransient, ChunkSamples& body,
                                    ChunkSamples& presence, ChunkSamples& midHold) noexcept
{
    // Both branches split the same mid with identical crossovers, so one split serves both. A local
    // copy keeps the detector's state in registers for the whole chunk.
    auto detector = midTransient;
    // The callback runs once per sample of the split, computing the held mid transient from the
    // mid's magnitude alongside the crossover.
    splitter.splitChunk (chunk.mid, chunk.numSamples, body, presence, [&] (size_t n) noexcept
                         { midHold[n] = detector.stepHeld (std::abs (chunk.mid[n]), AdaptiveTuning::midTransientOffset); });
    // Writing the copy back carries the detector's state into the next chunk; without it every
    // chunk would restart from the same state.
    midTransient = detector;
}

namespace
{
float widthCurveOf (float width) noexcept
{
    // Clamped to 0…1, so widths past either end of the slope saturate instead of driving the curve
    // negative or above 1.
    return std::clamp (AdaptiveTuning::widthCurveFloor + AdaptiveTuning::widthCurveSlope * width, 0.0f, 1.0f);
}
} // namespace

void AdaptiveWidenerMode::modulationDepths (const MidSideChunk& chunk, ChunkLanes& modDepths) noexcept
{
    using T = AdaptiveTuning;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        // Motion scales the whole depth, so motion 0 leaves every branch unmodulated whatever the
        // width.
        const auto modDepth = (T::modulationFloor + T::modulationSlope * widthCurveOf (chunk.controls.width[n])) * chunk.controls.motion[n];
        const auto bodyDepth = T::bodyModulation * modDepth;
        // Lane order is body A, body B, presence A, presence B, the same order shapeSides reads by
        // name.
        modDepths[n] = BranchLanes{bodyDepth, bodyDepth, modDepth, T::presenceBModulation * modDepth};
    }
}

void AdaptiveWidenerMode::shapeSides (const ChunkLanes& branches, int numSamples, ChunkSamples& bodySide,
                                      ChunkSamples& presenceSide) noexcept
{
    using T = AdaptiveTuning;
    // Local copies keep filter and detector state in registers for the loop; they are written back
    // after it, or the next chunk would lose it.
    auto bodyHighPass = bodySideHighPass;
    auto presenceDetector = sideTransient;
    auto presenceLowPass = presenceSideLowPass;
    for (size_t n = 0; n < (size_t) numSamples; ++n)
    {
        const auto delayed = branches[n];
        // Each side is half the difference of a branch pair, so identical branches give no side at
        // all.
        bodySide[n] = bodyHighPass.processSample (0.5f * (delayed[bodyA] - delayed[bodyB]));
        auto side = 0.5f * (delayed[presenceA] - delayed[presenceB]);
        // The presence side is ducked by its own transient detection, scaled by sideAttackDuck.
        side *= 1.0f - T::sideAttackDuck * presenceDetector.step (std::abs (side), T::sideTransientOffset);
        presenceSide[n] = presenceLowPass.processSample (side);
    }
    bodySideHighPass = bodyHighPass;
    sideTransient = presenceDetector;
    presenceSideLowPass = presenceLowPass;
}

void AdaptiveWidenerMode::synthesiseSide (const MidSideChunk& chunk, const ChunkSamples& midHold, const ChunkSamples& bodySide,
                                          const ChunkSamples& presenceSide, ChunkSamples& synth) noexcept
{
    using T = AdaptiveTuning;
    const auto& c = chunk.controls;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto width = c.width[n];
        const auto widthCurve = widthCurveOf (width);
        // A width of 0 or depth of 0 gives amount 0; a held mid transient with full
        // transientProtect cuts the amount by transientReach.
        const auto amount = (T::amountBase + T::amountBoost * smoothstep (width)) * (1.0f - T::transientReach * c.transientProtect[n] * midHold[n]) * width * c.depth[n];
        synth[n] = amount * ((T::bodyGain + T::bodyGainSlope * widthCurve) * c.bodyWidth[n] * bodySide[n] + (T::presenceGain + T::presenceGainSlope * widthCurve * widthCurve) * c.presenceWidth[n] * presenceSide[n]);
    }
}

void AdaptiveWidenerMode::limitAndGuard (MidSideChunk& chunk, const ChunkSamples& synth, CorrelationGuard& guard) noexcept
{
    using T = AdaptiveTuning;
    // State is copied into locals for the loop and stored back at its end.
    auto chunkMidPower = midPower, chunkSidePower = sidePower, gain = limiterGain;
    auto chunkGuard = guard;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto mid = chunk.mid[n], side = chunk.side[n], monoSafety = chunk.controls.monoSafety[n];

        // Side-to-mid ratio limiter on the averaged RMS of the total side against the mid.
        const auto totalSide = side + synth[n];
        onePoleStep (chunkMidPower, powerCoeff, mid * mid);
        onePoleStep (chunkSidePower, powerCoeff, totalSide * totalSide);
        limitTrackersTogether (maxTrackedPower, std::max (chunkMidPower, chunkSidePower), chunkMidPower, chunkSidePower);
        // The tiny offset keeps a silent mid from dividing by zero; equal side and mid power give
        // ratio 1.
        const auto ratio = std::sqrt (chunkSidePower / (chunkMidPower + 1e-12f));
        // The ratio allowed moves linearly from its safety-0 to its safety-1 value as monoSafety
        // goes from 0 to 1.
        const auto limit = T::ratioLimitAtSafety0 + (T::ratioLimitAtSafety1 - T::ratioLimitAtSafety0) * monoSafety;
        // Example: limit 1.5 and ratio 3 give a target of 0.5, clamped into limiterFloor…1; a
        // ratio within the limit targets 1.
        const auto limiterTarget = ratio > limit ? std::clamp (limit / ratio, T::limiterFloor, 1.0f) : 1.0f;
        // The fall coefficient applies while the target is below the current gain and the rise
        // coefficient otherwise, so reduction and recovery have separate speeds.
        onePoleStep (gain, limiterTarget < gain ? limiterFallCoeff : limiterRiseCoeff, limiterTarget);

        const auto guardedSide = side + synth[n] * gain;
        // The guard judges the left and right that the limited side would give, mid plus and minus
        // side.
        chunkGuard.update (mid + guardedSide, mid - guardedSide, monoSafety);
        // Only the synthesised part is scaled by the limiter and the guard; the incoming side
        // passes unchanged.
        chunk.side[n] = side + synth[n] * gain * chunkGuard.gain();
    }
    midPower = chunkMidPower;
    sidePower = chunkSidePower;
    limiterGain = gain;
    guard = chunkGuard;
}
} // namespace corvane
