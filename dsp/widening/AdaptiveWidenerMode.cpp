#include "AdaptiveWidenerMode.h"

#include "MidSideLoop.h"

namespace corvane
{
void AdaptiveWidenerMode::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    splitter.prepare (sampleRate);
    decorrelator.prepare (sampleRate);
    bodySideHighPass.prepare (sampleRate, GuitarBandSplitter::defaultLowCutoffHz);
    presenceSideLowPass.prepare (sampleRate, AdaptiveTuning::liveSideCutoffHz);
    sideTransient.prepare (sampleRate, AdaptiveTuning::sideAttackTimes);
    powerCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::powerMs);
    limiterFallCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::limiterFallMs);
    limiterRiseCoeff = onePoleCoefficient (sampleRate, AdaptiveTuning::limiterRiseMs);
    clear();
}

void AdaptiveWidenerMode::setQuality (Quality quality) noexcept
{
    decorrelator.setQuality (quality);
    presenceSideLowPass.prepare (sampleRate, quality == Quality::Studio ? AdaptiveTuning::studioSideCutoffHz
                                                                        : AdaptiveTuning::liveSideCutoffHz);
}

void AdaptiveWidenerMode::setLowMonoCutoff (float hz) noexcept
{
    splitter.lowSplit.setCutoff (hz);
    bodySideHighPass.setCutoff (hz);
}

void AdaptiveWidenerMode::clear() noexcept
{
    splitter.reset();
    decorrelator.clear();
    presenceSideLowPass.reset();
    sideTransient.reset();
    midPower = sidePower = 0.0f;
    limiterGain = 1.0f;
    bodySideHighPass.reset();
}

void AdaptiveWidenerMode::process (juce::AudioBuffer<float>& buffer, WidenerControls& controls,
                                   TransientDetector& midTransient, CorrelationGuard& guard) noexcept
{
    using T = AdaptiveTuning;
    forEachMidSide (buffer, [&] (float mid, float side) noexcept
                    {
        // Both branches split the same mid with identical crossovers, so one split serves both.
        const auto bands = splitter.split (mid);
        const auto midHold = midTransient.stepHeld (std::abs (mid), T::midTransientOffset);

        const auto transientProtect = controls.transientProtect.getNextValue();
        const auto width = controls.width.getNextValue();
        const auto depth = controls.depth.getNextValue();
        const auto widthCurve = std::clamp (T::widthCurveFloor + T::widthCurveSlope * width, 0.0f, 1.0f);
        const auto modDepth = (T::modulationFloor + T::modulationSlope * widthCurve) * controls.motion.getNextValue();

        const auto bodyDepth = T::bodyModulation * modDepth;
        const auto delayed = decorrelator.process (bands.body, bands.presence,
                                                   BranchLanes {bodyDepth, bodyDepth, modDepth, T::presenceBModulation * modDepth});
        const auto bodySide = bodySideHighPass.processSample (0.5f * (delayed[bodyA] - delayed[bodyB]));
        auto presenceSide = 0.5f * (delayed[presenceA] - delayed[presenceB]);
        presenceSide *= 1.0f - T::sideAttackDuck * sideTransient.step (std::abs (presenceSide), T::sideTransientOffset);
        presenceSide = presenceSideLowPass.processSample (presenceSide);

        const auto bodyWidth = controls.bodyWidth.getNextValue();
        const auto presenceWidth = controls.presenceWidth.getNextValue();
        const auto monoSafety = controls.monoSafety.getNextValue();

        const auto amount = (T::amountBase + T::amountBoost * smoothstep (width)) * (1.0f - T::transientReach * transientProtect * midHold) * width * depth;
        const auto synth = amount * ((T::bodyGain + T::bodyGainSlope * widthCurve) * bodyWidth * bodySide
                                     + (T::presenceGain + T::presenceGainSlope * widthCurve * widthCurve) * presenceWidth * presenceSide);

        // Side-to-mid ratio limiter on the averaged RMS of the total side against the mid.
        const auto totalSide = side + synth;
        onePoleStep (midPower, powerCoeff, mid * mid);
        onePoleStep (sidePower, powerCoeff, totalSide * totalSide);
        limitTrackersTogether (maxTrackedPower, std::max (midPower, sidePower), midPower, sidePower);
        const auto ratio = std::sqrt (sidePower / (midPower + 1e-12f));
        const auto limit = T::ratioLimitAtSafety0 + (T::ratioLimitAtSafety1 - T::ratioLimitAtSafety0) * monoSafety;
        const auto limiterTarget = ratio > limit ? std::clamp (limit / ratio, T::limiterFloor, 1.0f) : 1.0f;
        onePoleStep (limiterGain, limiterTarget < limiterGain ? limiterFallCoeff : limiterRiseCoeff, limiterTarget);

        const auto guardedSide = side + synth * limiterGain;
        guard.update (mid + guardedSide, mid - guardedSide, monoSafety);

        return MidSideOut {mid, side + synth * limiterGain * guard.gain(), controls.trimGain.getNextValue()}; });
}
} // namespace corvane
