#pragma once

#include "CascadeKernels.h"
#include "HarshnessBands.h"
#include "ResonancePeakFinder.h"

#include <juce_core/juce_core.h>

#include <array>

namespace resonance
{
/** Applies one channel's per-bin attenuation in the time domain, without delay: a cascade of
    minimum-phase peaking sections, some placed at the strongest narrow peaks of each frame's
    attenuation and one bell per harshness sub-band. Coefficients glide to each frame's targets in
    short steps, so that nothing clicks; with no attenuation every section is an exact identity.
    Audio thread only. */
class AttenuationFilterBank
{
public:
    /** Sections that follow the narrow resonance peaks of a frame. */
    static constexpr int numPeakSections = ResonancePeakFinder::maxPeaks;

    /** One frame's attenuation as the spectral detectors decided it. */
    struct Frame
    {
        const float* reductionsDb = nullptr;                           // per bin: the larger of resonance and harshness
        const float* harshnessDb = nullptr;                            // per bin: the harshness part alone
        std::array<float, HarshnessBands::numBands> bandReductionDb{}; // per harshness sub-band
        float lowHz = 700.0f, highHz = 20000.0f;                       // the harshness band's edges
    };

    /** Sizes the bank for frames of fftSize samples every hopSize samples and clears it. */
    void prepare (double sampleRate, int fftSize, int hopSize);

    /** Returns every section to an identity with silent memory. Real-time safe. */
    void reset() noexcept;

    /** Aims the sections at a frame's attenuation; they reach it within one hop. Returns the largest
        attenuation in dB the sections aim at. Real-time safe. */
    float follow (const Frame& frame) noexcept;

    /** Filters samples in place. Real-time safe. */
    void process (float* samples, int numSamples) noexcept;

    /** True when both banks glide in step, as two channels that are always processed together do:
        then processPair may run them. Real-time safe. */
    bool isInStepWith (const AttenuationFilterBank& other) const noexcept { return samplesUntilStep == other.samplesUntilStep; }

    /** Filters two channels in place at once, each through its own bank, exactly as process would;
        the banks must be in step. Their sections run side by side. Real-time safe. */
    static void processPair (AttenuationFilterBank& left, float* leftSamples, AttenuationFilterBank& right, float* rightSamples,
                             int numSamples) noexcept;

private:
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** Where and how wide a peaking section sits, whatever its depth. */
    struct Shape
    {
        float cosW0 = 1.0f, alpha = 0.0f;
    };

    struct Section
    {
        Coefficients current, target, step;
        Shape shape;                                                // of the centre and width below
        float shapeHz = -1.0f, shapeWidthOctaves = -1.0f;           // none to begin with
        float s1 = 0.0f, s2 = 0.0f;                                 // transposed direct form II memory
        float centreHz = 0.0f, depthDb = 0.0f, widthOctaves = 0.0f; // where the section aims
        int stepsLeft = 0;
    };

    static constexpr int numSections = numPeakSections + HarshnessBands::numBands;
    static_assert (numSections <= CascadeKernels::maxSections);

    void placePeaks (const ResonancePeakFinder::Peaks& peaks, int numPeaks) noexcept;
    void placeHarshnessBells (const Frame& frame) noexcept;
    void layOutBells (float lowHz, float highHz) noexcept;
    float responseDb (const Coefficients& c, float hz) const noexcept;
    void aim (Section& section, float hz, float depthDb, float widthOctaves) noexcept;
    const Shape& shapeAt (Section& section, float hz, float widthOctaves) const noexcept;
    Shape shapeOf (float hz, float widthOctaves) const noexcept;
    static Coefficients design (const Shape& shape, float depthDb) noexcept;
    void advanceGlide() noexcept;
    static bool isIdle (const Section& section) noexcept;
    int startGlideStep() noexcept;
    static void runSections (AttenuationFilterBank& left, float* leftSamples, AttenuationFilterBank* right, float* rightSamples,
                             int numSamples) noexcept;
    int lendSections (CascadeKernels::StereoCascade& cascade, int channel, std::array<Section*, numSections>& active) noexcept;
    void takeBackSections (const CascadeKernels::StereoCascade& cascade, int channel,
                           const std::array<Section*, numSections>& active, int numActive) noexcept;

    // Sizes and timing.
    double sampleRate = 48000.0;
    float nyquistGuardHz = 23520.0f; // sections stay just below Nyquist
    float binHz = 1.0f;
    int stepsPerHop = 1;

    // Where the harshness bells sit for the band edges lowHz to highHz, and how far each reaches
    // into its neighbours' centres, per dB of its own depth.
    struct BellLayout
    {
        float lowHz = 0.0f, highHz = 0.0f, widthOctaves = 0.0f;
        std::array<float, HarshnessBands::numBands> centresHz{}, weights{};
        std::array<std::array<float, HarshnessBands::numBands>, HarshnessBands::numBands> overlap{};
    };
    BellLayout bells;

    ResonancePeakFinder peakFinder;

    // Sections: the peak followers first, then the harshness bells.
    std::array<Section, numSections> sections{};
    int samplesUntilStep = 0;
};
} // namespace resonance
