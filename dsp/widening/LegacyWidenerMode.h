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
/** Tuning of "Legacy", in one place. */
struct LegacyTuning
{
    static constexpr float bodyModulation = 0.2f;                          // body delays swing a fifth as far as presence ones
    static constexpr float transientOffset = 0.05f;                        // keeps quiet passages from reading as attacks
    static constexpr double exciteAttackMs = 1.5, exciteReleaseMs = 45.0;  // excite envelope times
    static constexpr float exciteMaxDb = 4.0f;                             // presence attacks lift the presence side this much at width 1
    static constexpr float airCutoffHz = 5000.0f;                          // the mid above this gets the air lift
    static constexpr float airMaxDb = 1.35f;                               // air lift at width 1
    static constexpr float bodyGain = 0.9f, bodyGainFall = 0.2f;           // body side gain eases off as amount grows
    static constexpr float presenceGain = 1.05f, presenceGainRise = 0.18f; // presence side gain grows with amount
};

/** "Legacy": decorrelated body and presence side, the presence side excited by presence attacks,
    and a small air lift of the mid above 5 kHz. Owns all of its own state. */
class LegacyWidenerMode
{
public:
    /** Sets every filter, delay and detector up for a rate in Hz, then resets. */
    void prepare (double sampleRate) noexcept;
    /** Installs a quality's all-pass length, delay reads and modulation rate. Real-time safe. */
    void setQuality (Quality quality) noexcept;
    /** Retunes the low-mono crossover to a cutoff in Hz. Real-time safe. */
    void setLowMonoCutoffHz (float hz) noexcept;
    /** Clears all audio state, the presence attack detector too; keeps the quality and the cutoff.
        Real-time safe. */
    void reset() noexcept;
    /** Clears what entering the mode or changing quality clears: all audio state but the presence
        attack detector, whose envelopes carry on. Real-time safe. */
    void resetKeepingAttackDetector() noexcept;

    /** Widens the block in place (see forEachMidSideChunk), advancing every control by one step per
        sample. Real-time safe. */
    void process (juce::AudioBuffer<float>& buffer, WidenerControls& controls, TransientDetector& midTransient,
                  CorrelationGuard& guard) noexcept;

private:
    void processChunk (MidSideChunk& chunk, TransientDetector& midTransient, CorrelationGuard& guard, float steadyWidth,
                       float steadyAirGain) noexcept;
    void splitMid (const MidSideChunk& chunk, ChunkSamples& body, ChunkSamples& presence, ChunkSamples& air) noexcept;
    void detectAttacks (const MidSideChunk& chunk, const ChunkSamples& presence, TransientDetector& midTransient,
                        ChunkSamples& midHold, ChunkSamples& exciteGain) noexcept;
    static void modulationDepths (const MidSideChunk& chunk, ChunkLanes& modDepths) noexcept;
    static void synthesiseSide (MidSideChunk& chunk, const ChunkLanes& branches, const ChunkSamples& midHold,
                                const ChunkSamples& exciteGain, ChunkSamples& synth) noexcept;
    static void liftAir (MidSideChunk& chunk, const ChunkSamples& air, float steadyWidth, float steadyAirGain) noexcept;
    static void guardSide (MidSideChunk& chunk, const ChunkSamples& synth, CorrelationGuard& guard) noexcept;

    GuitarBandSplitter splitter;
    LR4Filter airHighPass{LR4Filter::Kind::highPass};
    BranchDecorrelator decorrelator;
    TransientDetector presenceTransient;
    float exciteAttackCoeff = 0.0f, exciteReleaseCoeff = 0.0f;
    float exciteLevel = 0.0f;
};
} // namespace corvane
