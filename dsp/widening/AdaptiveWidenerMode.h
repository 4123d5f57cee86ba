#pragma once

#include "BranchDecorrelator.h"
#include "CorrelationGuard.h"
#include "GuitarBandSplitter.h"
#include "LR4Filter.h"
#include "MidSideLoop.h"
#include "TransientDetector.h"
#include "WidenerControls.h"

namespace corvane
{
/** Tuning of "Adaptive Side V2", in one place. */
struct AdaptiveTuning
{
    static constexpr float widthCurveFloor = 0.18f, widthCurveSlope = 0.82f;          // wc = 0.18 + 0.82 w: some shaping even at low width
    static constexpr float modulationFloor = 0.35f, modulationSlope = 0.65f;          // wider settings also deepen the modulation
    static constexpr float bodyModulation = 0.2f;                                     // body delays swing a fifth as far as presence A
    static constexpr float presenceBModulation = 0.72f;                               // presence B swings less than A, so the two never line up
    static constexpr float midTransientOffset = 0.05f;                                // keeps quiet passages from reading as attacks
    static constexpr TransientDetector::Times sideAttackTimes{3.0, 28.0, 110.0, 0.0}; // presence side's own attacks
    static constexpr float sideTransientOffset = 0.02f;
    static constexpr float sideAttackDuck = 0.25f;                                   // the presence side dips by up to 25 % on its own attacks
    static constexpr float liveSideCutoffHz = 7200.0f, studioSideCutoffHz = 8000.0f; // presence side low-pass
    static constexpr float amountBase = 0.9f, amountBoost = 1.9f;                    // amount grows with smoothstep(width)
    static constexpr float transientReach = 0.72f;                                   // attacks remove at most 72 % of the synthetic side
    static constexpr float bodyGain = 0.3f, bodyGainSlope = 0.85f;                   // body side gain, rising with wc
    static constexpr float presenceGain = 0.25f, presenceGainSlope = 0.95f;          // presence side gain, rising with wc^2
    static constexpr float ratioLimitAtSafety0 = 1.05f, ratioLimitAtSafety1 = 0.72f; // side may reach this times the mid RMS
    static constexpr float limiterFloor = 0.05f;                                     // never mute the synthetic side completely
    static constexpr double powerMs = 45.0, limiterFallMs = 8.0, limiterRiseMs = 180.0;
};

/** "Adaptive Side V2": the body side is high-passed at the low-mono frequency, the presence side
    ducks on its own attacks and is low-passed, and a side-to-mid ratio limiter keeps the total side
    below the mid. Owns all of its own state. */
class AdaptiveWidenerMode
{
public:
    /** Sets every filter, delay and detector up for a rate in Hz, then resets. */
    void prepare (double sampleRate) noexcept;
    /** Installs a quality's all-pass length, delay reads, modulation rate and side low-pass. Clears
        the side low-pass. Real-time safe once prepared. */
    void setQuality (Quality quality) noexcept;
    /** Retunes the low-mono crossover and the body side's high-pass to a cutoff in Hz. Real-time safe. */
    void setLowMonoCutoffHz (float hz) noexcept;
    /** Clears all audio state and opens the limiter; keeps the quality and the cutoffs. Real-time safe. */
    void reset() noexcept;

    /** Widens the block in place (see forEachMidSideChunk), advancing every control by one step per
        sample. Real-time safe. */
    void process (juce::AudioBuffer<float>& buffer, WidenerControls& controls, TransientDetector& midTransient,
                  CorrelationGuard& guard) noexcept;

private:
    void processChunk (MidSideChunk& chunk, TransientDetector& midTransient, CorrelationGuard& guard) noexcept;
    void splitMid (const MidSideChunk& chunk, TransientDetector& midTransient, ChunkSamples& body, ChunkSamples& presence,
                   ChunkSamples& midHold) noexcept;
    static void modulationDepths (const MidSideChunk& chunk, ChunkLanes& modDepths) noexcept;
    void shapeSides (const ChunkLanes& branches, int numSamples, ChunkSamples& bodySide, ChunkSamples& presenceSide) noexcept;
    static void synthesiseSide (const MidSideChunk& chunk, const ChunkSamples& midHold, const ChunkSamples& bodySide,
                                const ChunkSamples& presenceSide, ChunkSamples& synth) noexcept;
    void limitAndGuard (MidSideChunk& chunk, const ChunkSamples& synth, CorrelationGuard& guard) noexcept;

    double sampleRate = 48000.0;
    float powerCoeff = 0.0f, limiterFallCoeff = 0.0f, limiterRiseCoeff = 0.0f;

    GuitarBandSplitter splitter;
    BranchDecorrelator decorrelator;
    LR4Filter bodySideHighPass{LR4Filter::Kind::highPass};
    LR4Filter presenceSideLowPass{LR4Filter::Kind::lowPass};
    TransientDetector sideTransient;
    float midPower = 0.0f, sidePower = 0.0f;
    float limiterGain = 1.0f;
};
} // namespace corvane
