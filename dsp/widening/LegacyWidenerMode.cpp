#include "LegacyWidenerMode.h"

#include "MidSideLoop.h"

namespace corvane
{
void LegacyWidenerMode::prepare (double sampleRate)
{
    splitter.prepare (sampleRate);
    airHighPass.prepare (sampleRate, LegacyTuning::airCutoffHz);
    decorrelator.prepare (sampleRate);
    presenceTransient.prepare (sampleRate, TransientDetector::pickAttackTimes);
    exciteAttackCoeff = onePoleCoefficient (sampleRate, LegacyTuning::exciteAttackMs);
    exciteReleaseCoeff = onePoleCoefficient (sampleRate, LegacyTuning::exciteReleaseMs);
    reset();
}

void LegacyWidenerMode::setQuality (Quality quality) noexcept
{
    decorrelator.setQuality (quality);
}

void LegacyWidenerMode::setLowMonoCutoff (float hz) noexcept
{
    splitter.lowSplit.setCutoff (hz);
}

void LegacyWidenerMode::clear() noexcept
{
    splitter.reset();
    airHighPass.reset();
    decorrelator.clear();
    exciteLevel = 0.0f;
}

void LegacyWidenerMode::reset() noexcept
{
    clear();
    presenceTransient.reset();
}

void LegacyWidenerMode::process (juce::AudioBuffer<float>& buffer, WidenerControls& controls,
                                 TransientDetector& midTransient, CorrelationGuard& guard) noexcept
{
    using T = LegacyTuning;
    forEachMidSide (buffer, [&] (float mid, float side) noexcept
                    {
        // Both branches split the same mid with identical crossovers, so one split serves both.
        const auto bands = splitter.split (mid);
        const auto air = airHighPass.processSample (mid);

        const auto motion = controls.motion.getNextValue();
        const auto bodyMotion = T::bodyModulation * motion;
        const auto delayed = decorrelator.process (bands.body, bands.presence, BranchLanes {bodyMotion, bodyMotion, motion, motion});

        const auto midHold = midTransient.stepHeld (std::abs (mid), T::transientOffset);
        const auto transientProtect = controls.transientProtect.getNextValue();
        const auto width = controls.width.getNextValue();
        const auto depth = controls.depth.getNextValue();

        // Presence attacks, measured before decorrelation, lift the presence side. The A and B
        // presence bands are the same signal, so their average is the band itself.
        const auto presenceHold = presenceTransient.stepHeld (std::abs (bands.presence), T::transientOffset);
        const auto excite = std::sqrt (presenceHold);
        onePoleStep (exciteLevel, excite > exciteLevel ? exciteAttackCoeff : exciteReleaseCoeff, excite);
        const auto exciteGain = juce::Decibels::decibelsToGain (T::exciteMaxDb * width * width * exciteLevel);

        const auto bodyWidth = controls.bodyWidth.getNextValue();
        const auto presenceWidth = controls.presenceWidth.getNextValue();
        const auto monoSafety = controls.monoSafety.getNextValue();
        const auto airGain = juce::Decibels::decibelsToGain (T::airMaxDb * width * width) - 1.0f;

        const auto bodySide = 0.5f * (delayed[bodyA] - delayed[bodyB]);
        const auto presenceSide = 0.5f * (delayed[presenceA] - delayed[presenceB]);
        const auto amount = (1.0f - transientProtect * midHold) * width * depth;
        const auto synth = amount * ((T::bodyGain - T::bodyGainFall * amount) * bodyWidth * bodySide
                                     + (T::presenceGain + T::presenceGainRise * amount) * presenceWidth * exciteGain * presenceSide);

        const auto liftedMid = mid + airGain * air;
        guard.update (liftedMid + side + synth, liftedMid - (side + synth), monoSafety);

        return MidSideOut {liftedMid, side + synth * guard.gain(), controls.trimGain.getNextValue()}; });
}
} // namespace corvane
