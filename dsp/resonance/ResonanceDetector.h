#pragma once

#include <array>
#include <complex>
#include <vector>

namespace resonance
{
/** Finds narrow resonances in one channel's frames: a bin that stands more than a threshold above
    the mean of the three strongest other bins of its neighbourhood is attenuated, with smoothed
    attack and release. Bins are judged in order, each against its lower neighbours as already
    attenuated in this frame and its upper neighbours as they came in. Audio thread only. */
class ResonanceDetector
{
public:
    /** What one frame is judged by; derived from the user settings once per frame. */
    struct FrameSettings
    {
        /** A bin this far above its neighbourhood starts to be attenuated. */
        float thresholdDb = 11.5f;
        /** Over this many dB above the threshold the detection rises from 0 to 1. */
        float rangeDb = 6.0f;
        /** Neighbours on each side, 2…maxHalfWidth bins. */
        int halfWidth = 9;
        /** Per-frame one-pole coefficients of rising and falling detection. */
        float attackCoeff = 0.0f, releaseCoeff = 0.0f;
        /** Attenuation at full detection: the maximum reduction times the amount. */
        float maxReductionDb = 16.0f, amount = 0.0f;
    };

    /** The widest neighbourhood on each side, in bins. */
    static constexpr int maxHalfWidth = 48;

    /** Sizes the detector for frames of numBins bins and clears it. Allocates: call from the set-up path. */
    void prepare (int numBins);

    /** Forgets the detection of every bin. Real-time safe. */
    void reset() noexcept;

    /** Measures the magnitudes of a frame's bins (DC first, numBins as prepared) and the strongest
        upper neighbours of every bin. Call first in each frame. Real-time safe. */
    void measure (const std::complex<float>* bins, const FrameSettings&) noexcept;

    /** The magnitudes of the frame last measured, before any attenuation; 0 at DC and Nyquist. */
    const float* getMagnitudes() const noexcept { return magnitudes.data(); }

    /** Raises each bin's attenuation in reductionsDb (the floor other detectors set, numBins entries)
        to its resonance attenuation where that is larger, and writes the gain of the result to gains.
        DC and Nyquist keep gain 1 and attenuation 0. Returns the largest attenuation. Real-time safe. */
    float attenuate (float* reductionsDb, float* gains, const FrameSettings&) noexcept;

private:
    static float thresholdRatio (const FrameSettings&) noexcept;
    void findUpperNeighbourFloors (const FrameSettings&) noexcept;
    float judgeStandingOutBins (int numStandingOut, float* reductionsDb, float* gains, const FrameSettings&) noexcept;
    float neighbourhoodMean (int bin, int halfWidth) const noexcept;

    int numBins = 0;

    // Detection state: smoothed detection per bin, 0…1.
    std::vector<float> detection;

    // Frame scratch, sized in prepare.
    std::vector<float> magnitudes;                   // as measured, zero-padded past the last bin
    std::vector<float> attenuatedMagnitudes;         // after this frame's gains
    std::array<std::vector<float>, 3> upperTopThree; // the three largest upper neighbours of bins that may stand out
    std::vector<float> upperFloor;                   // their sum, or a bound that settles a bin as quiet
    std::vector<int> standingOutBins;                // bins that need the full neighbourhood, ascending
};
} // namespace resonance
