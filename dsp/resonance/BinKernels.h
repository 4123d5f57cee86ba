#pragma once

namespace resonance
{
/** The per-bin loops of a frame that have no dependency between bins, and the frame's windowing,
    on SIMD lanes. Each runs on
    the widest instruction set the processor offers (chosen once, at the first call), from SSSE3 to
    AVX-512, and on plain scalar code elsewhere. All are real-time safe: no allocation, no locks. */
namespace BinKernels
{
/** Converts attenuations in dB to gains, 10^(-dB / 20); 100 dB or more mutes (gain 0). Within 1e-6
    of the exact power of ten, relative, from -100 to 100 dB (2 ulp near 0 dB, more towards the ends,
    where the argument of the exponential carries its own rounding). The arrays may be the same. */
void gainsFromReductions (const float* reductionsDb, float* gains, int count) noexcept;

/** The gain of one attenuation, by the same arithmetic as gainsFromReductions. */
float gainFromReduction (float reductionDb) noexcept;

/** The upper neighbour floor of every bin i in lo…hi − 1: the three largest of magnitudes[i + 1] …
    magnitudes[i + halfWidth], largest first (zeros where fewer are positive), and their sum. Where a
    bin cannot stand out even against a lower bound of its floor (the largest sum of three consecutive
    upper neighbours), it gets that bound as its floor and its three largest are left unwritten: the bound
    settles it as quiet in decayQuietBins as the exact floor would. thresholdRatio is the one that
    decayQuietBins will use. magnitudes must hold hi + halfWidth entries. */
struct UpperNeighbours
{
    const float* magnitudes;
    float* first;
    float* second;
    float* third;
    float* floor;
    int halfWidth; // 2 or more
    float thresholdRatio;
};
void findUpperNeighbours (const UpperNeighbours& neighbours, int lo, int hi) noexcept;

/** magnitudes[i] = |bins[i]| for bins lo…hi − 1 of a spectrum of interleaved (real, imaginary) pairs. */
void magnitudes (const float* bins, float* magnitudes, int lo, int hi) noexcept;

/** frame[i] = samples[i] · window[i] for count samples. */
void windowSamples (const float* samples, const float* window, float* frame, int count) noexcept;

/** sum[i] += frame[i] · window[i] for count samples, rounded as a product and then a sum. */
void addWindowed (float* sum, const float* frame, const float* window, int count) noexcept;

/** Multiplies both parts of each of count interleaved (real, imaginary) bins by its gain. */
void applyGains (float* bins, const float* gains, int count) noexcept;

/** Σ magnitude² · weight over bins lo…hi − 1, accumulated in double (in lane order, not bin order). */
double weightedPower (const float* magnitudes, const float* weights, int lo, int hi) noexcept;

/** The resonance step of every bin lo…hi − 1 that does not stand out against its upper floor:
    lets its detection fall (its target is 0) and raises reductionsDb to its resonance attenuation
    where larger. Writes the bins that do stand out to standingOut in ascending order and returns
    their number. */
struct QuietBins
{
    const float* magnitudes;
    const float* upperFloor; // sum of the three largest upper neighbours
    float* detection;
    float* reductionsDb;
    int* standingOut;     // room for hi − lo entries
    float thresholdRatio; // linear, with its margin
    float releaseCoeff;
    float maxReductionDb, amount; // the attenuation at detection 1 is their product
};
int decayQuietBins (const QuietBins& bins, int lo, int hi) noexcept;

/** attenuated[i] = magnitudes[i] · gains[i] for bins lo…hi − 1; returns the largest of
    reductionsDb[lo…hi − 1] and 0. */
float attenuateMagnitudes (const float* magnitudes, const float* gains, const float* reductionsDb, float* attenuated,
                           int lo, int hi) noexcept;

/** What resonance adds above the harshness floor, and where it peaks: excessDb[i] =
    max(reductionsDb[i] − harshnessDb[i], 0) for bins 0…numBins − 1, and peakBins receives, in
    ascending order, every bin 1…numBins − 2 whose excess reaches smallestDb, is at least its lower
    neighbour's and is more than its upper neighbour's. */
struct ExcessPeaks
{
    const float* reductionsDb;
    const float* harshnessDb;
    float* excessDb;
    int* peakBins; // room for numBins entries
    float smallestDb;
};
/** Fills an ExcessPeaks and returns the number of peaks. */
int findExcessPeaks (const ExcessPeaks& peaks, int numBins) noexcept;

/** Prepares the choice of instruction set, so that the first frame does not pay for it. */
void selectInstructionSet() noexcept;
} // namespace BinKernels
} // namespace resonance
