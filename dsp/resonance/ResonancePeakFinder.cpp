#include "ResonancePeakFinder.h"

#include "BinKernels.h"

#include <algorithm>
#include <cmath>

namespace resonance
{
namespace
{
// A peak shallower than this is left to the sections already there.
constexpr float smallestPeakDb = 0.1f;
// The square-root Hann frames carry a steady tone mostly in its own bin: resynthesis passes 8/pi^2
// of a bin's gain change on to the tone in it, and the rest through its two neighbours.
constexpr float ownBinShare = 0.8105695f;
constexpr float neighbourShare = 0.5f * (1.0f - ownBinShare);
constexpr float deepestCutDb = 60.0f;

float gainOf (float reductionDb) noexcept
{
    return std::pow (10.0f, -0.05f * reductionDb);
}
} // namespace

void ResonancePeakFinder::prepare (double sampleRate, int fftSize)
{
    numBins = fftSize / 2 + 1;
    binHz = (float) (sampleRate / (double) std::max (fftSize, 1));
    excessDb.assign ((size_t) numBins, 0.0f);
    candidateBins.assign ((size_t) numBins, 0);
}

int ResonancePeakFinder::find (const float* reductionsDb, const float* harshnessDb, Peaks& peaks) noexcept
{
    // The harshness bells already take the floor; only what resonance adds above it is a peak.
    const auto numCandidates = BinKernels::findExcessPeaks ({reductionsDb, harshnessDb, excessDb.data(), candidateBins.data(), smallestPeakDb}, numBins);

    std::array<int, maxPeaks> bins{};
    std::array<float, maxPeaks> depths{};
    int numFound = 0;
    auto shallowest = smallestPeakDb; // a peak must reach this to enter the list
    for (int c = 0; c < numCandidates; ++c)
    {
        const auto i = candidateBins[(size_t) c];
        const auto depth = excessDb[(size_t) i];
        if (depth < shallowest || (numFound == maxPeaks && depth == shallowest))
            continue;

        // Insert in descending depth, dropping the shallowest when full.
        auto slot = std::min (numFound, maxPeaks - 1);
        while (slot > 0 && depths[(size_t) slot - 1] < depth)
        {
            depths[(size_t) slot] = depths[(size_t) slot - 1];
            bins[(size_t) slot] = bins[(size_t) slot - 1];
            --slot;
        }
        depths[(size_t) slot] = depth;
        bins[(size_t) slot] = i;
        numFound = std::min (numFound + 1, maxPeaks);
        if (numFound == maxPeaks)
            shallowest = std::max (depths[maxPeaks - 1], smallestPeakDb);
    }

    for (int k = 0; k < numFound; ++k)
        peaks[(size_t) k] = describe (bins[(size_t) k]);
    return numFound;
}

ResonancePeakFinder::Peak ResonancePeakFinder::describe (int bin) const noexcept
{
    // The gain a steady tone near each bin receives, in dB, from the bin gains around it.
    constexpr int reach = 2;
    std::array<float, 2 * reach + 3> gains{};
    for (int j = -reach - 1; j <= reach + 1; ++j)
    {
        const auto i = bin + j;
        const auto inside = i >= 1 && i < numBins - 1;
        gains[(size_t) (j + reach + 1)] = inside ? gainOf (excessDb[(size_t) i]) : 1.0f;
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
} // namespace resonance
