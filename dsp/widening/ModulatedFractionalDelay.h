#pragma once

#include "BranchLanes.h"
#include "Quality.h"
#include <algorithm>
#include <array>
#include <cstddef>

namespace corvane
{
/** Four circular delay lines side by side, one per branch lane, each read at a fractional position
    that a slow sine sweeps; it decorrelates a copy of the signal without a fixed comb. Linear reads
    for Live, Catmull-Rom cubic for Studio. Each lane computes exactly what a single scalar delay
    line would. */
class ModulatedFractionalDelay
{
public:
    /** Length of the circular memory in samples (a power of two, so wrapping is a mask). */
    static constexpr int bufferSize = 2048;
    /** Shortest and longest delay in samples; the longest leaves room for the cubic's extra points. */
    static constexpr double minDelaySamples = 1.0, maxDelaySamples = 2044.0;
    /** Start phase of each lane's modulation, in radians. */
    using Phases = std::array<double, numBranches>;

    /** Sets the rate in Hz and each lane's start phase in radians, then clears. Real-time safe. */
    void prepare (double newSampleRate, const Phases& startPhases) noexcept;
    /** Clears the memory and returns every lane's modulation to its start phase. Real-time safe. */
    void reset() noexcept;

    /** Writes one sample per lane and returns each delayed by baseDelay x 0.32 ms plus modDepth x
        0.08 ms x the lane's modulation sine, clamped to [1, 2044] samples. Real-time safe. */
    BranchLanes process (BranchLanes input, BranchLanes modDepth, Quality quality, BranchLanes baseDelay) noexcept
    {
        buffer[(size_t) writeIndex] = input;
        advancePhase (quality);

        std::array<int, numBranches> index;
        BranchLanes fraction;
        for (int lane = 0; lane < numBranches; ++lane)
        {
            auto delaySamples = sampleRate * 0.00032 * baseDelay[lane] + modDepth[lane] * 0.00008 * sampleRate * sinPhase[(size_t) lane];
            delaySamples = std::clamp (delaySamples, minDelaySamples, maxDelaySamples);

            // The longest delay is shorter than the buffer, so one wrap brings the position into range.
            auto readPosition = writeIndex - delaySamples;
            if (readPosition < 0.0)
                readPosition += bufferSize;
            index[(size_t) lane] = (int) readPosition;
            fraction[lane] = (float) (readPosition - index[(size_t) lane]);
        }

        writeIndex = (writeIndex + 1) & mask;
        return quality == Quality::Studio ? readCubic (index, fraction) : readLinear (index, fraction);
    }

private:
    using Indices = std::array<int, numBranches>;
    using Doubles = std::array<double, numBranches>;

    static constexpr int mask = bufferSize - 1;
    static constexpr double twoPi = 6.283185307179586;
    // Modulation rates in rad/s: 2 pi x 0.071 Hz for Studio, 2 pi x 0.053 Hz for Live.
    static constexpr double studioRadiansPerSecond = 0.4461061568097506;
    static constexpr double liveRadiansPerSecond = 0.33300882128051806;

    // The sine of the phase comes from a rotating phasor, re-anchored to the exact sine of the
    // phase every resyncInterval samples: within 1e-12 of calling sin per sample, at a fraction
    // of the cost.
    static constexpr int resyncInterval = 4096;
    struct Rotation
    {
        double cosStep = 1.0, sinStep = 0.0;
    };

    static double radiansPerSecond (Quality quality) noexcept
    {
        return quality == Quality::Studio ? studioRadiansPerSecond : liveRadiansPerSecond;
    }

    void advancePhase (Quality quality) noexcept
    {
        const auto step = radiansPerSecond (quality) / sampleRate;
        for (auto& lanePhase : phase)
        {
            lanePhase += step;
            if (lanePhase >= twoPi)
                lanePhase -= twoPi;
        }

        if (--samplesUntilResync > 0)
        {
            const auto& r = rotations[(size_t) quality];
            for (size_t lane = 0; lane < (size_t) numBranches; ++lane)
            {
                const auto nextSin = sinPhase[lane] * r.cosStep + cosPhase[lane] * r.sinStep;
                cosPhase[lane] = cosPhase[lane] * r.cosStep - sinPhase[lane] * r.sinStep;
                sinPhase[lane] = nextSin;
            }
        }
        else
        {
            resync();
        }
    }

    void resync() noexcept;

    // The mask keeps every read inside the buffer whatever the position.
    float at (int index, int lane) const noexcept { return buffer[(size_t) (index & mask)][lane]; }

    template <typename Fill>
    static BranchLanes gather (Fill&& fill) noexcept
    {
        BranchLanes values;
        for (int lane = 0; lane < numBranches; ++lane)
            values[lane] = fill (lane);
        return values;
    }

    BranchLanes readLinear (const Indices& index, BranchLanes fraction) const noexcept
    {
        const auto y0 = gather ([&] (int lane)
                                { return at (index[(size_t) lane], lane); });
        const auto y1 = gather ([&] (int lane)
                                { return at (index[(size_t) lane] + 1, lane); });
        return y0 + fraction * (y1 - y0);
    }

    BranchLanes readCubic (const Indices& index, BranchLanes fraction) const noexcept
    {
        const auto ym1 = gather ([&] (int lane)
                                 { return at (index[(size_t) lane] + mask, lane); });
        const auto y0 = gather ([&] (int lane)
                                { return at (index[(size_t) lane], lane); });
        const auto y1 = gather ([&] (int lane)
                                { return at (index[(size_t) lane] + 1, lane); });
        const auto y2 = gather ([&] (int lane)
                                { return at (index[(size_t) lane] + 2, lane); });
        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * fraction + c2) * fraction + c1) * fraction + y0;
    }

    std::array<BranchLanes, bufferSize> buffer{};
    int writeIndex = 0;
    double sampleRate = 48000.0;
    Doubles phase{}, resetPhase{};     // radians, 0 <= phase < 2 pi
    std::array<Rotation, 2> rotations; // one per quality, indexed by Quality
    Doubles sinPhase{}, cosPhase{};
    int samplesUntilResync = 0;
};
} // namespace corvane
