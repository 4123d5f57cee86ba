#include "AttenuationFilterBank.h"

#include "CascadeKernels.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace resonance
{
namespace
{
// Coefficients move in steps this many samples apart: fine enough that no step is audible, coarse
// enough that the per-sample loop stays a plain filter.
constexpr int glideStepSamples = 32;
static_assert (glideStepSamples <= CascadeKernels::maxRunSamples);
// A peak this close to a section's centre is the same resonance moving.
constexpr float sameResonanceBins = 1.5f;
// Memory this small is gone: an idle section stops being run.
constexpr float silentMemory = 1.0e-7f;
constexpr float deepestCutDb = 60.0f;
// A change of depth this small is not heard; a resting section ignores it.
constexpr float unheardDepthChangeDb = 0.05f;
// The amplitude of a peaking section is the square root of its gain: 10^(-dB/40) = 2^(-dB * log2(10)/40).
constexpr float decibelsToOctaves = 0.08304820f;
} // namespace

void AttenuationFilterBank::prepare (double newSampleRate, int fftSize, int hopSize)
{
    sampleRate = newSampleRate;
    nyquistGuardHz = (float) (0.49 * sampleRate);
    peakFinder.prepare (sampleRate, fftSize);
    binHz = (float) (sampleRate / (double) std::max (fftSize, 1));
    stepsPerHop = std::max (hopSize / glideStepSamples, 1);
    reset();
}

void AttenuationFilterBank::reset() noexcept
{
    sections.fill ({});
    samplesUntilStep = 0;
}

float AttenuationFilterBank::follow (const Frame& frame) noexcept
{
    ResonancePeakFinder::Peaks peaks{};
    const auto numPeaks = peakFinder.find (frame.reductionsDb, frame.harshnessDb, peaks);
    placePeaks (peaks, numPeaks);
    placeHarshnessBells (frame);

    // The first step is taken at once, so that a frame's targets are reached within its hop.
    samplesUntilStep = 0;

    float largestDb = 0.0f;
    for (const auto& section : sections)
        largestDb = std::max (largestDb, section.depthDb);
    return largestDb;
}

void AttenuationFilterBank::placePeaks (const ResonancePeakFinder::Peaks& peaks, int numPeaks) noexcept
{
    std::array<bool, numPeakSections> taken{};
    for (int p = 0; p < numPeaks; ++p)
    {
        const auto& peak = peaks[(size_t) p];

        // The same resonance keeps its section; a new one takes an idle section, or waits.
        int chosen = -1;
        auto nearest = sameResonanceBins * binHz;
        for (int s = 0; s < numPeakSections; ++s)
        {
            const auto distance = std::abs (sections[(size_t) s].centreHz - peak.hz);
            if (!taken[(size_t) s] && !isIdle (sections[(size_t) s]) && distance < nearest)
            {
                nearest = distance;
                chosen = s;
            }
        }
        for (int s = 0; s < numPeakSections && chosen < 0; ++s)
            if (!taken[(size_t) s] && isIdle (sections[(size_t) s]))
                chosen = s;
        if (chosen < 0)
            continue;

        auto& section = sections[(size_t) chosen];
        if (isIdle (section))
            section.current = design (shapeAt (section, peak.hz, peak.widthOctaves), 0.0f); // an identity wherever it sits
        aim (section, peak.hz, peak.depthDb, peak.widthOctaves);
        taken[(size_t) chosen] = true;
    }

    for (int s = 0; s < numPeakSections; ++s)
    {
        auto& section = sections[(size_t) s];
        if (!taken[(size_t) s] && section.depthDb > 0.0f)
            aim (section, section.centreHz, 0.0f, section.widthOctaves);
    }
}

void AttenuationFilterBank::placeHarshnessBells (const Frame& frame) noexcept
{
    constexpr auto numBands = (size_t) HarshnessBands::numBands;
    if (frame.lowHz != bells.lowHz || frame.highHz != bells.highHz)
        layOutBells (frame.lowHz, frame.highHz);

    // Neighbouring bells add up in dB; the depths are chosen so that the sum at each centre is the
    // sub-band's attenuation (a few sweeps of projected Gauss-Seidel: the overlaps are well under 1).
    std::array<float, numBands> wantedDb{}, depthsDb{};
    for (size_t k = 0; k < numBands; ++k)
        wantedDb[k] = std::min (frame.bandReductionDb[k] * bells.weights[k], deepestCutDb);
    for (int sweep = 0; sweep < 8; ++sweep)
        for (size_t j = 0; j < numBands; ++j)
        {
            auto others = 0.0f;
            for (size_t k = 0; k < numBands; ++k)
                others += k == j ? 0.0f : bells.overlap[j][k] * depthsDb[k];
            depthsDb[j] = std::max (wantedDb[j] - others, 0.0f);
        }

    for (size_t k = 0; k < numBands; ++k)
    {
        auto& bell = sections[numPeakSections + k];
        const auto depthDb = depthsDb[k];
        if (isIdle (bell))
        {
            if (depthDb <= 0.0f)
                continue;
            bell.current = design (shapeAt (bell, bells.centresHz[k], bells.widthOctaves), 0.0f);
        }
        aim (bell, bells.centresHz[k], depthDb, bells.widthOctaves);
    }
}

void AttenuationFilterBank::layOutBells (float lowHz, float highHz) noexcept
{
    constexpr auto numBands = (size_t) HarshnessBands::numBands;
    constexpr float probeDepthDb = 6.0f;
    bells.lowHz = lowHz;
    bells.highHz = highHz;
    const auto ratio = highHz / lowHz;
    bells.widthOctaves = std::log2 (ratio) / (float) numBands;
    for (size_t k = 0; k < numBands; ++k)
    {
        bells.centresHz[k] = lowHz * std::pow (ratio, ((float) k + 0.5f) / (float) numBands);
        bells.weights[k] = HarshnessBands::frequencyWeight (bells.centresHz[k]);
    }

    for (size_t k = 0; k < numBands; ++k)
    {
        const auto probe = design (shapeOf (bells.centresHz[k], bells.widthOctaves), probeDepthDb);
        for (size_t j = 0; j < numBands; ++j)
            bells.overlap[j][k] = -responseDb (probe, bells.centresHz[j]) / probeDepthDb;
    }
}

float AttenuationFilterBank::responseDb (const Coefficients& c, float hz) const noexcept
{
    const auto w = juce::MathConstants<double>::twoPi * std::min ((double) hz, 0.49 * sampleRate) / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto numerator = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    const auto denominator = 1.0 + (double) c.a1 * z1 + (double) c.a2 * z2;
    return (float) (20.0 * std::log10 (std::abs (numerator) / std::abs (denominator)));
}

void AttenuationFilterBank::aim (Section& section, float hz, float depthDb, float widthOctaves) noexcept
{
    // A section already resting where it is aimed needs no new design.
    depthDb = std::max (depthDb, 0.0f);
    if (section.stepsLeft == 0 && hz == section.centreHz && widthOctaves == section.widthOctaves && std::abs (depthDb - section.depthDb) < unheardDepthChangeDb && (depthDb > 0.0f) == (section.depthDb > 0.0f))
        return;

    section.centreHz = hz;
    section.depthDb = depthDb;
    section.widthOctaves = widthOctaves;
    section.target = design (shapeAt (section, hz, widthOctaves), section.depthDb);

    const auto steps = (float) stepsPerHop;
    const auto& from = section.current;
    const auto& to = section.target;
    section.step = {(to.b0 - from.b0) / steps, (to.b1 - from.b1) / steps, (to.b2 - from.b2) / steps,
                    (to.a1 - from.a1) / steps, (to.a2 - from.a2) / steps};
    section.stepsLeft = stepsPerHop;
}

const AttenuationFilterBank::Shape& AttenuationFilterBank::shapeAt (Section& section, float hz, float widthOctaves) const noexcept
{
    // Centre and width change far less often than depth (never, for a bell): their trigonometry is kept.
    if (hz != section.shapeHz || widthOctaves != section.shapeWidthOctaves)
    {
        section.shape = shapeOf (hz, widthOctaves);
        section.shapeHz = hz;
        section.shapeWidthOctaves = widthOctaves;
    }
    return section.shape;
}

AttenuationFilterBank::Shape AttenuationFilterBank::shapeOf (float hz, float widthOctaves) const noexcept
{
    // Half-depth points (in dB) widthOctaves apart.
    const auto w0 = juce::MathConstants<float>::twoPi * std::clamp (hz, 10.0f, nyquistGuardHz) / (float) sampleRate;
    const auto octaves = std::clamp (widthOctaves, 0.01f, 4.0f);
    const auto sinW0 = std::sin (w0);
    // 0.3466 = ln(2) / 2.
    return {std::cos (w0), sinW0 * std::sinh (0.34657359f * octaves * w0 / sinW0)};
}

AttenuationFilterBank::Coefficients AttenuationFilterBank::design (const Shape& shape, float depthDb) noexcept
{
    // A peaking cut; with the gain below 1 its zeros sit inside the poles, so it is minimum-phase.
    // At 0 dB it is an exact identity.
    const auto alpha = shape.alpha, cosW0 = shape.cosW0;
    const auto amplitude = std::exp2 (-depthDb * decibelsToOctaves);

    const auto a0 = 1.0f + alpha / amplitude;
    return {(1.0f + alpha * amplitude) / a0, -2.0f * cosW0 / a0, (1.0f - alpha * amplitude) / a0, -2.0f * cosW0 / a0,
            (1.0f - alpha / amplitude) / a0};
}

void AttenuationFilterBank::advanceGlide() noexcept
{
    for (auto& section : sections)
    {
        if (section.stepsLeft > 0 && --section.stepsLeft == 0)
            section.current = section.target; // exact, so that 0 dB ends as an exact identity
        else if (section.stepsLeft > 0)
        {
            auto& c = section.current;
            const auto& d = section.step;
            c = {c.b0 + d.b0, c.b1 + d.b1, c.b2 + d.b2, c.a1 + d.a1, c.a2 + d.a2};
        }

        // A section back at 0 dB still rings out what it held; once that is gone it rests.
        if (section.depthDb == 0.0f && section.stepsLeft == 0 && std::abs (section.s1) + std::abs (section.s2) < silentMemory)
            section.s1 = section.s2 = 0.0f;
    }
}

bool AttenuationFilterBank::isIdle (const Section& section) noexcept
{
    return section.depthDb == 0.0f && section.stepsLeft == 0 && section.s1 == 0.0f && section.s2 == 0.0f;
}

void AttenuationFilterBank::process (float* samples, int numSamples) noexcept
{
    runSections (*this, samples, nullptr, nullptr, numSamples);
}

void AttenuationFilterBank::processPair (AttenuationFilterBank& left, float* leftSamples, AttenuationFilterBank& right,
                                         float* rightSamples, int numSamples) noexcept
{
    runSections (left, leftSamples, &right, rightSamples, numSamples);
}

void AttenuationFilterBank::runSections (AttenuationFilterBank& left, float* leftSamples, AttenuationFilterBank* right,
                                         float* rightSamples, int numSamples) noexcept
{
    // A lone channel runs as the left of a pair whose right has no sections.
    std::array<float, glideStepSamples> unused{};
    for (int done = 0; done < numSamples;)
    {
        const auto run = std::min (numSamples - done, left.startGlideStep());
        CascadeKernels::StereoCascade cascade;
        std::array<Section*, numSections> activeLeft{}, activeRight{};
        const auto numLeft = left.lendSections (cascade, 0, activeLeft);
        auto numRight = 0;
        if (right != nullptr)
        {
            right->startGlideStep();
            numRight = right->lendSections (cascade, 1, activeRight);
        }

        CascadeKernels::run (cascade, leftSamples + done, right != nullptr ? rightSamples + done : unused.data(), run);

        left.takeBackSections (cascade, 0, activeLeft, numLeft);
        left.samplesUntilStep -= run;
        if (right != nullptr)
        {
            right->takeBackSections (cascade, 1, activeRight, numRight);
            right->samplesUntilStep -= run;
        }
        done += run;
    }
}

int AttenuationFilterBank::startGlideStep() noexcept
{
    if (samplesUntilStep == 0)
    {
        advanceGlide();
        samplesUntilStep = glideStepSamples;
    }
    return samplesUntilStep;
}

int AttenuationFilterBank::lendSections (CascadeKernels::StereoCascade& cascade, int channel,
                                         std::array<Section*, numSections>& active) noexcept
{
    // Only the sections that are not resting identities run, in order.
    int numActive = 0;
    for (auto& section : sections)
    {
        if (isIdle (section))
            continue;

        const auto lane = (size_t) (2 * numActive + channel);
        cascade.b0[lane] = section.current.b0;
        cascade.b1[lane] = section.current.b1;
        cascade.b2[lane] = section.current.b2;
        cascade.a1[lane] = section.current.a1;
        cascade.a2[lane] = section.current.a2;
        cascade.s1[lane] = section.s1;
        cascade.s2[lane] = section.s2;
        active[(size_t) numActive++] = &section;
    }
    cascade.numSections = std::max (cascade.numSections, numActive);
    return numActive;
}

void AttenuationFilterBank::takeBackSections (const CascadeKernels::StereoCascade& cascade, int channel,
                                              const std::array<Section*, numSections>& active, int numActive) noexcept
{
    for (int k = 0; k < numActive; ++k)
    {
        const auto lane = (size_t) (2 * k + channel);
        active[(size_t) k]->s1 = cascade.s1[lane];
        active[(size_t) k]->s2 = cascade.s2[lane];
    }
}
} // namespace resonance
