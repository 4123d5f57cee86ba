#pragma once

namespace resonance
{
/** The per-bin loops of a frame that have no dependency between bins, on SIMD lanes. Each runs on
    the widest instruction set the processor offers (chosen once, at the first call), from SSSE3 to
    AVX-512, and on plain scalar code elsewhere. All are real-time safe: no allocation, no locks. */
namespace SpectrumKernels
{
/** Converts attenuations in dB to gains, 10^(-dB / 20); 100 dB or more mutes (gain 0). Within 2 ulp
    of the exact power of ten over the attenuations in use. The arrays may be the same. */
void gainsFromReductions (const float* reductionsDb, float* gains, int count) noexcept;

/** The gain of one attenuation, by the same arithmetic as gainsFromReductions. */
float gainFromReduction (float reductionDb) noexcept;

/** For every bin i in lo…hi − 1, the three largest of magnitudes[i + 1] … magnitudes[i + halfWidth],
    largest first (zeros where fewer are positive). magnitudes must hold hi + halfWidth entries. */
void largestUpperNeighbours (const float* magnitudes, float* first, float* second, float* third, int lo, int hi,
                             int halfWidth) noexcept;

/** Prepares the choice of instruction set, so that the first frame does not pay for it. */
void selectInstructionSet() noexcept;
} // namespace SpectrumKernels
} // namespace resonance
