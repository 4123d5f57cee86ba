#pragma once

#include <array>
#include <vector>

namespace resonance
{
/** Finds the deepest narrow peaks of a frame's resonance attenuation (what it adds above the
    harshness floor) and describes each as a peaking filter needs it: centre, depth and width of
    the cut a steady tone near it receives through resynthesis. */
class ResonancePeakFinder
{
public:
    /** One peak of the attenuation curve. */
    struct Peak
    {
        float hz = 0.0f, depthDb = 0.0f, widthOctaves = 0.0f;
    };

    /** Most peaks a frame reports. */
    static constexpr int maxPeaks = 6;
    using Peaks = std::array<Peak, maxPeaks>;

    /** Sizes the finder for frames of fftSize samples. Allocates: call from the set-up path. */
    void prepare (double sampleRate, int fftSize);

    /** Writes the deepest peaks, deepest first, of a frame's attenuation per bin (the larger of
        resonance and harshness) and its harshness part, and returns how many there are.
        Real-time safe. */
    int find (const float* reductionsDb, const float* harshnessDb, Peaks& peaks) noexcept;

private:
    Peak describe (int bin) const noexcept;

    int numBins = 0;
    float binHz = 1.0f;
    std::vector<float> excessDb;    // per bin: what resonance adds above the harshness floor
    std::vector<int> candidateBins; // the peaks of the excess, lowest bin first
};
} // namespace resonance
