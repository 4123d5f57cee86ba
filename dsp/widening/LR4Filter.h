#pragma once

#include <array>
#include <limits>
#include <juce_dsp/juce_dsp.h>

namespace corvane
{
/** Fourth-order Linkwitz-Riley low-pass or high-pass: two identical Butterworth biquads in series,
    -6 dB at the cutoff, and a low-pass and a high-pass at the same cutoff sum to an all-pass. The
    sections run inline in transposed direct form II, operation for operation as
    juce::dsp::IIR::Filter does, with the coefficients held by value: the widener runs eight to
    twelve of these per sample, and the generic filter's run-time order checks and heap state cost
    more than the arithmetic. */
class LR4Filter
{
public:
    /** Which side of the cutoff the filter passes. */
    enum class Kind
    {
        lowPass,
        highPass
    };

    /** One biquad normalised to a0 = 1: b0, b1, b2, a1, a2. */
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** A filter of a kind, passing everything until prepared. */
    explicit LR4Filter (Kind filterKind) noexcept
        : kind (filterKind) {}

    /** Stores the rate in Hz, designs the sections at cutoffHz and resets. Real-time safe. */
    void prepare (double newSampleRate, float cutoffHz) noexcept;
    /** Clears the memory of both stages and keeps the coefficients. Real-time safe. */
    void reset() noexcept { states = {}; }
    /** Redesigns both stages for a cutoff in Hz, clamped to [20 Hz, 0.45 x rate]; a cutoff that
        holds still keeps its sections. Real-time safe. */
    void setCutoffHz (float hz) noexcept;
    /** Filters one sample through both stages. Real-time safe. */
    float processSample (float x) noexcept { return runStage (states[1], runStage (states[0], x)); }

private:
    struct State
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    float runStage (State& state, float x) const noexcept
    {
        const auto y = (section.b0 * x) + state.s1;
        state.s1 = (section.b1 * x) - (section.a1 * y) + state.s2;
        state.s2 = (section.b2 * x) - (section.a2 * y);
        return y;
    }

    void design (float hz) noexcept;

    Kind kind; // settings
    double sampleRate = 48000.0;
    float designedCutoffHz = std::numeric_limits<float>::quiet_NaN(); // as asked, before clamping; none yet
    Section section;                                                  // coefficients
    std::array<State, 2> states{};                                    // signal memory
};
} // namespace corvane
