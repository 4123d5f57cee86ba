#include "AttenuationFilterBank.h"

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
// A peak shallower than this is left to the sections already there.
constexpr float smallestPeakDb = 0.1f;
// A peak this close to a section's centre is the same resonance moving.
constexpr float sameResonanceBins = 1.5f;
// The square-root Hann frames carry a steady tone mostly in its own bin: resynthesis passes 8/pi^2
// of a bin's gain change on to the tone in it, and the rest through its two neighbours.
constexpr float ownBinShare = 0.8105695f;
constexpr float neighbourShare = 0.5f * (1.0f - ownBinShare);
// Memory this small is gone: an idle section stops being run.
constexpr float silentMemory = 1.0e-7f;
constexpr float deepestCutDb = 60.0f;
// A change of depth this small is not heard; a resting section ignores it.
constexpr float unheardDepthChangeDb = 0.05f;
// The amplitude of a peaking section is the square root of its gain: 10^(-dB/40) = 2^(-dB * log2(10)/40).
constexpr float decibelsToOctaves = 0.08304820f;

float gainOf (float reductionDb) noexcept
{
    return std::pow (10.0f, -0.05f * reductionDb);
}
} // namespace

void AttenuationFilterBank::prepare (double newSampleRate, int fftSize, int hopSize)
{
    sampleRate = newSampleRate;
    nyquistGuardHz = (float) (0.49 * sampleRate);
    numBins = fftSize / 2 + 1;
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
    std::array<Peak, numPeakSections> peaks{};
    const auto numPeaks = findPeaks (frame, peaks);
    placePeaks (peaks, numPeaks);
    placeHarshnessBells (frame);

    // The first step is taken at once, so that a frame's targets are reached within its hop.
    samplesUntilStep = 0;

    float largestDb = 0.0f;
    for (const auto& section : sections)
        largestDb = std::max (largestDb, section.depthDb);
    return largestDb;
}

int AttenuationFilterBank::findPeaks (const Frame& frame, std::array<Peak, numPeakSections>& peaks) const noexcept
{
    // What resonance adds above the harshness floor, which the bells already take.
    const auto excess = [&frame] (int i)
    { return std::max (frame.reductionsDb[i] - frame.harshnessDb[i], 0.0f); };

    std::array<int, numPeakSections> bins{};
    std::array<float, numPeakSections> depths{};
    int numFound = 0;
    for (int i = 1; i < numBins - 1; ++i)
    {
        const auto depth = excess (i);
        if (depth < smallestPeakDb || depth < excess (i - 1) || depth <= excess (i + 1))
            continue;
        if (numFound == numPeakSections && depth <= depths[(size_t) numFound - 1])
            continue;

        // Insert in descending depth, dropping the shallowest when full.
        auto slot = std::min (numFound, numPeakSections - 1);
        while (slot > 0 && depths[(size_t) slot - 1] < depth)
        {
            depths[(size_t) slot] = depths[(size_t) slot - 1];
            bins[(size_t) slot] = bins[(size_t) slot - 1];
            --slot;
        }
        depths[(size_t) slot] = depth;
        bins[(size_t) slot] = i;
        numFound = std::min (numFound + 1, numPeakSections);
    }

    for (int k = 0; k < numFound; ++k)
        peaks[(size_t) k] = describePeak (frame, bins[(size_t) k]);
    return numFound;
}

AttenuationFilterBank::Peak AttenuationFilterBank::describePeak (const Frame& frame, int bin) const noexcept
{
    // The gain a steady tone near each bin receives, in dB, from the bin gains around it.
    constexpr int reach = 2;
    std::array<float, 2 * reach + 3> gains{};
    for (int j = -reach - 1; j <= reach + 1; ++j)
    {
        const auto i = bin + j;
        const auto inside = i >= 1 && i < numBins - 1;
        gains[(size_t) (j + reach + 1)] = inside ? gainOf (std::max (frame.reductionsDb[i] - frame.harshnessDb[i], 0.0f)) : 1.0f;
    }

    std::array<float, 2 * reach + 1> effectiveDb{};
    for (size_t k = 0; k < effectiveDb.size(); ++k)
        effectiveDb[k] = -20.0f * std::log10 (ownBinShare * gains[k + 1] + neighbourShare * (gains[k] + gains[k + 2]));

    // Parabolic interpolation of the top, then the half-depth points on either side.
    const auto below = effectiveDb[reach - 1], top = effectiveDb[reach], above = effectiveDb[reach + 1];
    const auto curvature = below - 2.0f * top + above;
    const auto offset = curvature < 0.0f ? std::clamp (0.5f * (below - above) / curvature, -0.5f, 0.5f) : 0.0f;
    const auto depthDb = std::min (top - 0.25f * (below - above) * offset, deepestCutDb);
    const auto halfDb = 0.5f * depthDb;

    const auto crossing = [&effectiveDb, halfDb] (int direction)
    {
        for (int k = 1; k <= reach; ++k)
        {
            const auto inner = effectiveDb[(size_t) (reach + direction * (k - 1))];
            const auto outer = effectiveDb[(size_t) (reach + direction * k)];
            if (outer < halfDb)
                return (float) (k - 1) + (inner - halfDb) / std::max (inner - outer, 1.0e-6f);
        }
        return (float) reach + 0.5f;
    };

    const auto widthBins = 0.85f * std::max (crossing (-1) + crossing (1), 1.0f);
    const auto hz = ((float) bin + offset) * binHz;
    const auto lowerHz = std::max (hz - 0.5f * widthBins * binHz, 0.25f * hz);
    const auto upperHz = hz + 0.5f * widthBins * binHz;
    return {hz, depthDb, std::log2 (upperHz / lowerHz)};
}

void AttenuationFilterBank::placePeaks (const std::array<Peak, numPeakSections>& peaks, int numPeaks) noexcept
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
            section.current = design (peak.hz, 0.0f, peak.widthOctaves); // an identity wherever it sits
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
    const auto ratio = frame.highHz / frame.lowHz;
    const auto widthOctaves = std::log2 (ratio) / (float) numBands;
    const auto centreOf = [&frame, ratio] (size_t k)
    { return frame.lowHz * std::pow (ratio, ((float) k + 0.5f) / (float) numBands); };
    if (frame.lowHz != overlapLowHz || frame.highHz != overlapHighHz)
        measureBellOverlap (frame.lowHz, frame.highHz);

    // Neighbouring bells add up in dB; the depths are chosen so that the sum at each centre is the
    // sub-band's attenuation (a few sweeps of projected Gauss-Seidel: the overlaps are well under 1).
    std::array<float, numBands> wantedDb{}, depthsDb{};
    for (size_t k = 0; k < numBands; ++k)
        wantedDb[k] = std::min (frame.bandReductionDb[k] * HarshnessBands::frequencyWeight (centreOf (k)), deepestCutDb);
    for (int sweep = 0; sweep < 8; ++sweep)
        for (size_t j = 0; j < numBands; ++j)
        {
            auto others = 0.0f;
            for (size_t k = 0; k < numBands; ++k)
                others += k == j ? 0.0f : bellOverlap[j][k] * depthsDb[k];
            depthsDb[j] = std::max (wantedDb[j] - others, 0.0f);
        }

    for (size_t k = 0; k < numBands; ++k)
    {
        auto& bell = sections[numPeakSections + k];
        const auto centreHz = centreOf (k);
        const auto depthDb = depthsDb[k];
        if (isIdle (bell))
        {
            if (depthDb <= 0.0f)
                continue;
            bell.current = design (centreHz, 0.0f, widthOctaves);
        }
        aim (bell, centreHz, depthDb, widthOctaves);
    }
}

void AttenuationFilterBank::measureBellOverlap (float lowHz, float highHz) noexcept
{
    constexpr auto numBands = (size_t) HarshnessBands::numBands;
    constexpr float probeDepthDb = 6.0f;
    overlapLowHz = lowHz;
    overlapHighHz = highHz;
    const auto ratio = highHz / lowHz;
    const auto widthOctaves = std::log2 (ratio) / (float) numBands;
    const auto centreOf = [lowHz, ratio] (size_t k)
    { return lowHz * std::pow (ratio, ((float) k + 0.5f) / (float) numBands); };
    for (size_t k = 0; k < numBands; ++k)
    {
        const auto probe = design (centreOf (k), probeDepthDb, widthOctaves);
        for (size_t j = 0; j < numBands; ++j)
            bellOverlap[j][k] = -responseDb (probe, centreOf (j)) / probeDepthDb;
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
    section.target = design (hz, section.depthDb, widthOctaves);

    const auto steps = (float) stepsPerHop;
    const auto& from = section.current;
    const auto& to = section.target;
    section.step = {(to.b0 - from.b0) / steps, (to.b1 - from.b1) / steps, (to.b2 - from.b2) / steps,
                    (to.a1 - from.a1) / steps, (to.a2 - from.a2) / steps};
    section.stepsLeft = stepsPerHop;
}

AttenuationFilterBank::Coefficients AttenuationFilterBank::design (float hz, float depthDb, float widthOctaves) const noexcept
{
    // A peaking cut whose half-depth points (in dB) lie widthOctaves apart; with the gain below 1
    // its zeros sit inside the poles, so it is minimum-phase. At 0 dB it is an exact identity.
    const auto w0 = juce::MathConstants<float>::twoPi * std::clamp (hz, 10.0f, nyquistGuardHz) / (float) sampleRate;
    const auto octaves = std::clamp (widthOctaves, 0.01f, 4.0f);
    const auto sinW0 = std::sin (w0), cosW0 = std::cos (w0);
    // 0.3466 = ln(2) / 2.
    const auto alpha = sinW0 * std::sinh (0.34657359f * octaves * w0 / sinW0);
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

void AttenuationFilterBank::runPass (Section* const* group, int groupSize, float* samples, int numSamples) noexcept
{
    // Several sections per pass over the samples: their recursions are independent, so the
    // processor overlaps them instead of waiting on one section's feedback at a time. Missing
    // members of the group are identities.
    std::array<Coefficients, sectionsPerPass> c{};
    std::array<float, sectionsPerPass> s1{}, s2{};
    for (int k = 0; k < groupSize; ++k)
    {
        c[(size_t) k] = group[k]->current;
        s1[(size_t) k] = group[k]->s1;
        s2[(size_t) k] = group[k]->s2;
    }

    for (int n = 0; n < numSamples; ++n)
    {
        auto x = samples[n];
        for (size_t k = 0; k < (size_t) sectionsPerPass; ++k)
        {
            const auto y = c[k].b0 * x + s1[k];
            s1[k] = (c[k].b1 * x + s2[k]) - c[k].a1 * y; // the feedback term last: a shorter chain per sample
            s2[k] = c[k].b2 * x - c[k].a2 * y;
            x = y;
        }
        samples[n] = x;
    }

    for (int k = 0; k < groupSize; ++k)
    {
        group[k]->s1 = s1[(size_t) k];
        group[k]->s2 = s2[(size_t) k];
    }
}

void AttenuationFilterBank::process (float* samples, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        if (samplesUntilStep == 0)
        {
            advanceGlide();
            samplesUntilStep = glideStepSamples;
        }

        std::array<Section*, numSections> active{};
        const auto numActive = collectActive (active);
        const auto run = std::min (numSamples - done, samplesUntilStep);
        for (int first = 0; first < numActive; first += sectionsPerPass)
            runPass (active.data() + first, std::min (sectionsPerPass, numActive - first), samples + done, run);

        done += run;
        samplesUntilStep -= run;
    }
}

int AttenuationFilterBank::collectActive (std::array<Section*, numSections>& active) noexcept
{
    int numActive = 0;
    for (auto& section : sections)
        if (!isIdle (section))
            active[(size_t) numActive++] = &section;
    return numActive;
}

void AttenuationFilterBank::processPair (AttenuationFilterBank& left, float* leftSamples, AttenuationFilterBank& right,
                                         float* rightSamples, int numSamples) noexcept
{
    // Each pass takes up to sectionsPerPass sections of either channel; the two channels' recursions
    // are independent, so the processor works on both at once. Missing members are identities.
    constexpr auto width = (size_t) sectionsPerPass;
    for (int done = 0; done < numSamples;)
    {
        if (left.samplesUntilStep == 0)
        {
            left.advanceGlide();
            right.advanceGlide();
            left.samplesUntilStep = right.samplesUntilStep = glideStepSamples;
        }

        std::array<Section*, numSections> activeLeft{}, activeRight{};
        const auto numLeft = left.collectActive (activeLeft);
        const auto numRight = right.collectActive (activeRight);
        const auto run = std::min (numSamples - done, left.samplesUntilStep);

        for (int first = 0; first < std::max (numLeft, numRight); first += sectionsPerPass)
        {
            std::array<std::array<Coefficients, 2>, width> c{};
            std::array<std::array<float, 2>, width> s1{}, s2{};
            const auto load = [&] (size_t lane, const std::array<Section*, numSections>& active, int numActive)
            {
                for (size_t k = 0; k < width && first + (int) k < numActive; ++k)
                {
                    const auto* section = active[(size_t) first + k];
                    c[k][lane] = section->current;
                    s1[k][lane] = section->s1;
                    s2[k][lane] = section->s2;
                }
            };
            load (0, activeLeft, numLeft);
            load (1, activeRight, numRight);

            for (int n = done; n < done + run; ++n)
            {
                std::array<float, 2> x{leftSamples[n], rightSamples[n]};
                for (size_t k = 0; k < width; ++k)
                    for (size_t lane = 0; lane < 2; ++lane)
                    {
                        const auto& q = c[k][lane];
                        const auto y = q.b0 * x[lane] + s1[k][lane];
                        s1[k][lane] = (q.b1 * x[lane] + s2[k][lane]) - q.a1 * y;
                        s2[k][lane] = q.b2 * x[lane] - q.a2 * y;
                        x[lane] = y;
                    }
                leftSamples[n] = x[0];
                rightSamples[n] = x[1];
            }

            const auto store = [&] (size_t lane, const std::array<Section*, numSections>& active, int numActive)
            {
                for (size_t k = 0; k < width && first + (int) k < numActive; ++k)
                {
                    auto* section = active[(size_t) first + k];
                    section->s1 = s1[k][lane];
                    section->s2 = s2[k][lane];
                }
            };
            store (0, activeLeft, numLeft);
            store (1, activeRight, numRight);
        }

        done += run;
        left.samplesUntilStep -= run;
        right.samplesUntilStep -= run;
    }
}
} // namespace resonance
