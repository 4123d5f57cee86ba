#include "LR4Filter.h"

namespace corvane
{
void LR4Filter::prepare (double newSampleRate, float cutoffHz) noexcept
{
    sampleRate = newSampleRate;
    design (cutoffHz);
    reset();
}

void LR4Filter::setCutoffHz (float hz) noexcept
{
    // The owner retunes once per block; a cutoff that holds still keeps its sections.
    if (hz != designedCutoffHz)
        design (hz);
}

// Butterworth biquad, Q = 1 / sqrt 2, after the Audio EQ Cookbook (R. Bristow-Johnson).
void LR4Filter::design (float hz) noexcept
{
    designedCutoffHz = hz;
    const auto nyquistGuardHz = (float) (0.45 * sampleRate);
    const auto cutoffHz = hz < 20.0f ? 20.0f : std::min (hz, nyquistGuardHz);

    const auto w0 = juce::MathConstants<double>::twoPi * (double) cutoffHz / sampleRate;
    const auto cosW0 = std::cos (w0);
    const auto alpha = std::sin (w0) / std::sqrt (2.0);
    const auto a0 = 1.0 + alpha;
    const auto b0 = kind == Kind::lowPass ? (1.0 - cosW0) * 0.5 / a0 : (1.0 + cosW0) * 0.5 / a0;
    const auto b1 = kind == Kind::lowPass ? (1.0 - cosW0) / a0 : -(1.0 + cosW0) / a0;
    section = {(float) b0, (float) b1, (float) b0, (float) (-2.0 * cosW0 / a0), (float) ((1.0 - alpha) / a0)};
}
} // namespace corvane
