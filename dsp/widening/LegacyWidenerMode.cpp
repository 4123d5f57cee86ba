/*
 * Widens a block in Legacy mode. Each chunk's mid is split into body, presence and a high-passed
 * air band, and the body and presence bands pass through the decorrelator. Half the difference of
 * each band's paired branches becomes a synthetic side, scaled by width and depth, eased off while
 * the mid holds an attack, and with presence raised by an excitation envelope. The air band lifts
 * the mid. The correlation guard, fed the resulting left and right, scales the synthetic side
 * before it is added. Stateful objects are copied locally for each chunk loop and stored back
 * afterwards.
 */
#include "LegacyWidenerMode.h"

#include "MidSideLoop.h"

namespace corvane
{
void LegacyWidenerMode::prepare (double sampleRate) noexcept
{
    splitter.prepare (sampleRate);
    airHighPass.prepare (sampleRate, LegacyTuning::airCutoffHz);
    decorrelator.prepare (sampleRate);
    presenceTransient.prepare (sampleRate, TransientDetector::pickAttackTimes);
    exciteAttackCoeff = onePoleCoefficient (sampleRate, LegacyTuning::exciteAttackMs);
    exciteReleaseCoeff = onePoleCoefficient (sampleRate, LegacyTuning::exciteReleaseMs);
    // Runs last, so the filters, delays and envelope start from silence with the new coefficients.
    reset();
}

void LegacyWidenerMode::setQuality (Quality quality) noexcept
{
    decorrelator.setQuality (quality);
}

void LegacyWidenerMode::setLowMonoCutoffHz (float hz) noexcept
{
    splitter.setLowCutoffHz (hz);
}

void LegacyWidenerMode::reset() noexcept
{
    resetKeepingAttackDetector();
    presenceTransient.reset();
}

void LegacyWidenerMode::resetKeepingAttackDetector() noexcept
{
    splitter.reset();
    airHighPass.reset();
    decorrelator.reset();
    exciteLevel = 0.0f;
}

namespace
{
float airGainFor (float width) noexcept
{
    // Returns only the gain added on top of the unchanged mid. At width 1 this is 10^(1.35/20) -
    // 1, about 0.168. At width 0 it is 0 dB, so nothing is added. Squaring the width means width
    // 0.5 gives a quarter of the dB.
    return juce::Decibels::decibelsToGain (LegacyTuning::airMaxDb * width * width) - 1.0f;
}
} // namespace

void LegacyWidenerMode::process (juce::AudioBuffer<float>& buffer, WidenerControls& controls,
                                 TransientDetector& midTransient, CorrelationGuard& guard) noexcept
{
    // The air lift follows the width alone: at the width's resting value it is one value per block.
    const auto steadyWidth = controls.getTargetWidth();
    // Computed once per block, so liftAir skips the power function on every sample whose width
    // equals this target.
    const auto steadyAirGain = airGainFor (steadyWidth);
    forEachMidSideChunk (buffer, controls, [&] (MidSideChunk& chunk) noexcept
                         { processChunk (chunk, midTransient, guard, steadyWidth, steadyAirGain); });
}

void LegacyWidenerMode::processChunk (MidSideChunk& chunk, TransientDetector& midTransient, CorrelationGuard& guard,
                                      float steadyWidth, float steadyAirGain) noexcept
{
    ChunkSamples body, presence, air;
    splitMid (chunk, body, presence, air);

    ChunkLanes modDepths, branches;
    modulationDepths (chunk, modDepths);
    decorrelator.process (body, presence, modDepths, branches, chunk.numSamples);

    ChunkSamples midHold, exciteGain, synth;
    // Takes the presence band before decorrelation, so attack detection is independent of the
    // delay modulation.
    detectAttacks (chunk, presence, midTransient, midHold, exciteGain);
    synthesiseSide (chunk, branches, midHold, exciteGain, synth);
    // Must run before guardSide, because the guard measures the lifted mid.
    liftAir (chunk, air, steadyWidth, steadyAirGain);
    guardSide (chunk, synth, guard);
}

void LegacyWidenerMode::splitMid (const MidSideChunk& chunk, ChunkSamples& body, ChunkSamples& presence, ChunkSamples& air) noexcept
{
    // Both branches split the same mid with identical crossovers, so one split serves both. A local
    // copy keeps the air filter's state in registers for the whole chunk.
    auto airFilter = airHighPass;
    splitter.splitChunk (chunk.mid, chunk.numSamples, body, presence, [&] (size_t n) noexcept
                         { air[n] = airFilter.processSample (chunk.mid[n]); });
    // Stores the advanced air-filter state back; without this, the next chunk would restart from
    // stale memory.
    airHighPass = airFilter;
}

void LegacyWidenerMode::detectAttacks (const MidSideChunk& chunk, const ChunkSamples& presence, TransientDetector& midTransient,
                                       ChunkSamples& midHold, ChunkSamples& exciteGain) noexcept
{
    using T = LegacyTuning;
    ChunkSamples exciteLevels;
    auto midDetector = midTransient;
    auto presenceDetector = presenceTransient;
    auto level = exciteLevel;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        // The detector copies are stepped in the loop and written back after it, so the caller's
        // mid detector also carries its state across chunks.
        midHold[n] = midDetector.stepHeld (std::abs (chunk.mid[n]), T::transientOffset);

        // Presence attacks, measured before decorrelation, lift the presence side. The A and B
        // presence bands are the same signal, so their average is the band itself.
        const auto presenceHold = presenceDetector.stepHeld (std::abs (presence[n]), T::transientOffset);
        const auto excite = std::sqrt (presenceHold);
        // Uses the fast attack coefficient while the excitation rises and the slow release
        // coefficient while it falls.
        onePoleStep (level, excite > level ? exciteAttackCoeff : exciteReleaseCoeff, excite);
        exciteLevels[n] = level;
    }
    midTransient = midDetector;
    presenceTransient = presenceDetector;
    exciteLevel = level;

    // Apart from the recurrences above, so that the calls of the power function overlap.
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto width = chunk.controls.width[n];
        // Example: at width 1 with a full envelope of 1, this gives 4 dB, about 1.585. At width
        // 0.5 it gives 1 dB. An envelope of 0 gives unity gain.
        exciteGain[n] = juce::Decibels::decibelsToGain (T::exciteMaxDb * width * width * exciteLevels[n]);
    }
}

void LegacyWidenerMode::modulationDepths (const MidSideChunk& chunk, ChunkLanes& modDepths) noexcept
{
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto motion = chunk.controls.motion[n];
        const auto bodyMotion = LegacyTuning::bodyModulation * motion;
        // Lane order is body A, body B, presence A, presence B. At motion 1, the body lanes get
        // depth 0.2 and the presence lanes get 1.
        modDepths[n] = BranchLanes{bodyMotion, bodyMotion, motion, motion};
    }
}

void LegacyWidenerMode::synthesiseSide (MidSideChunk& chunk, const ChunkLanes& branches, const ChunkSamples& midHold,
                                        const ChunkSamples& exciteGain, ChunkSamples& synth) noexcept
{
    using T = LegacyTuning;
    const auto& c = chunk.controls;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto delayed = branches[n];
        const auto bodySide = 0.5f * (delayed[bodyA] - delayed[bodyB]);
        const auto presenceSide = 0.5f * (delayed[presenceA] - delayed[presenceB]);
        // Example: with width and depth at 1 and no held attack, amount is 1. Body gain is then
        // 0.9 - 0.2 = 0.7 and presence gain 1.05 + 0.18 = 1.23. A full hold with transientProtect
        // 1 drives amount to 0.
        const auto amount = (1.0f - c.transientProtect[n] * midHold[n]) * c.width[n] * c.depth[n];
        synth[n] = amount * ((T::bodyGain - T::bodyGainFall * amount) * c.bodyWidth[n] * bodySide + (T::presenceGain + T::presenceGainRise * amount) * c.presenceWidth[n] * exciteGain[n] * presenceSide);
    }
}

void LegacyWidenerMode::liftAir (MidSideChunk& chunk, const ChunkSamples& air, float steadyWidth, float steadyAirGain) noexcept
{
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto width = chunk.controls.width[n];
        const auto airGain = width == steadyWidth ? steadyAirGain : airGainFor (width);
        chunk.mid[n] += airGain * air[n];
    }
}

void LegacyWidenerMode::guardSide (MidSideChunk& chunk, const ChunkSamples& synth, CorrelationGuard& guard) noexcept
{
    auto chunkGuard = guard;
    for (size_t n = 0; n < (size_t) chunk.numSamples; ++n)
    {
        const auto liftedMid = chunk.mid[n], side = chunk.side[n];
        // The guard sees the left and right that an unscaled synthetic side would produce. Only
        // the synthetic part is then scaled by its gain, and the input side passes unchanged.
        chunkGuard.update (liftedMid + side + synth[n], liftedMid - (side + synth[n]), chunk.controls.monoSafety[n]);
        chunk.side[n] = side + synth[n] * chunkGuard.gain();
    }
    guard = chunkGuard;
}
} // namespace corvane
