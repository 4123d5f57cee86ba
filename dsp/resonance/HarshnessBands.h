#pragma once

#include <array>
#include <vector>

namespace resonance
{
/** Tames broadband harshness in one channel's frames: splits a band into six logarithmic sub-bands,
    compares each sub-band's smoothed mean power with that of the spectrum outside the band, and
    attenuates a sub-band that stands out, weighted towards the presence region. A frame's bins get
    the attenuations decided at the end of the previous frame. Audio thread only. */
class HarshnessBands
{
public:
    /** The number of logarithmic sub-bands. */
    static constexpr int numBands = 6;

    /** Sizes the per-bin layout for frames of fftSize samples and derives the per-frame smoothing
        from the hop, then clears all state. Allocates: call from the set-up path. */
    void prepare (double sampleRate, int fftSize, int hopSize);

    /** Forgets band energies, detections and attenuations. Real-time safe. */
    void reset() noexcept;

    /** Moves the band to lowHz…highHz (already made safe); relays out the bins only on a change. Real-time safe. */
    void setBandEdges (float lowHz, float highHz) noexcept;

    /** Writes each bin's harshness attenuation in dB (numBins as prepared; 0 outside the band).
        Real-time safe. */
    void binReductions (float* reductionsDb) const noexcept;

    /** Adds a frame's magnitudes (before any attenuation) to the band and reference power, then
        decides the attenuations of the next frame. Real-time safe. */
    void update (const float* magnitudes, float sensitivity, float maxReductionDb, float amount) noexcept;

    /** The attenuation in dB of sub-band k (0…numBands - 1) that binReductions hands out, before
        the frequency weight. Real-time safe. */
    float getBandReductionDb (int k) const noexcept { return bandReductionDb[(std::size_t) k]; }

    /** Weight of the ear's sensitivity at a frequency: 0.7 in the lows, 2 at 2.4 to 3.6 kHz, 2.2 above 16 kHz. */
    static float frequencyWeight (float hz) noexcept;

private:
    // Power sums of one frame, accumulated in double.
    struct FrameSums
    {
        std::array<double, numBands> power{};
        double referencePower = 0.0;
    };

    // Bins lo…hi - 1.
    struct BinRange
    {
        int lo = 0, hi = 0;
    };

    FrameSums sumPowers (const float* magnitudes) const noexcept;
    void relayout() noexcept;

    // Settings and coefficients.
    double sampleRate = 48000.0;
    float lowHz = 0.0f, highHz = 0.0f;
    float smoothCoeff = 0.0f, attackCoeff = 0.0f, releaseCoeff = 0.0f;
    double powerCeiling = 1.0e30; // highest mean band power the smoothing takes in

    // Where each bin sits relative to the band; rebuilt when the edges change.
    std::vector<float> binHz;                        // centre frequency of each bin
    std::vector<float> membership;                   // 0 outside, ramping to 1 inside
    std::vector<float> referenceShare;               // weight in the reference power
    std::vector<float> weight;                       // frequency weight of the bin's centre
    std::array<BinRange, numBands> subBandBins{};    // bins of each sub-band, by the sub-band index
    std::array<double, numBands> subBandWeightSum{}; // sum of the memberships in each sub-band
    double referenceWeightSum = 0.0;                 // sum of the reference shares
    std::array<float, numBands> subBandEmphasis{};   // frequency weight of each sub-band's centre

    // Signal state.
    std::array<float, numBands> bandEnergy{};      // smoothed mean power per sub-band
    std::array<float, numBands> bandDetection{};   // smoothed detection per sub-band, 0…1
    std::array<float, numBands> bandReductionDb{}; // used by the next frame's bins
    float referenceEnergy = 0.0f;                  // smoothed mean power outside the band
};
} // namespace resonance
