#pragma once

#include "BranchLanes.h"
#include "Quality.h"
#include <array>
#include <cmath>
#include <cstddef>

namespace corvane
{
/** The slow sine that sweeps each lane of a ModulatedFractionalDelay: a phase per lane, moving at
    0.071 Hz (Studio) or 0.053 Hz (Live), and its sine. The sine comes from a rotating phasor,
    re-anchored to the exact sine of the phase every resyncInterval samples: within 1e-12 of
    calling sin per sample, at a fraction of the cost. The lanes run as two pairs of doubles, body
    (lanes 0 and 1) and presence (lanes 2 and 3), each pair in one SSE2 register, and every lane
    computes exactly what a single scalar phasor would. */
class DelayModulation
{
public:
    /** Two lanes of doubles. */
    using DoublePair = double __attribute__ ((vector_size (16)));
    /** All four lanes: body pair, presence pair. */
    using Pairs = std::array<DoublePair, 2>;
    /** Start phase of each lane, in radians. */
    using Phases = std::array<double, numBranches>;

    /** Sets the rate in Hz and each lane's start phase in radians, then resets. Real-time safe. */
    void prepare (double sampleRate, const Phases& startPhases) noexcept;
    /** Returns every lane to its start phase; the next step takes the exact sine. Real-time safe. */
    void reset() noexcept;

    /** Moves every lane on by numSamples samples, one at a time, at the rate of a quality and hands
        each sample's sines to perSample (sample index, sines). Works on local copies, which stay in
        registers for the whole run. Always inlined, so that it runs on the instruction set of its
        caller. Real-time safe. */
    template <typename PerSample>
    __attribute__ ((always_inline)) void run (Quality quality, int numSamples, PerSample&& perSample) noexcept
    {
        const auto rate = rates[(size_t) quality];
        auto local = phasor;
        for (int n = 0; n < numSamples; ++n)
        {
            local.advance (rate);
            perSample (n, local.sine);
        }
        phasor = local;
    }

private:
    static constexpr double twoPi = 6.283185307179586;
    // Modulation rates in rad/s: 2 pi x 0.071 Hz for Studio, 2 pi x 0.053 Hz for Live.
    static constexpr double studioRadiansPerSecond = 0.4461061568097506;
    static constexpr double liveRadiansPerSecond = 0.33300882128051806;
    static constexpr int resyncInterval = 4096;

    /** A quality's phase step per sample and the rotation by it. */
    struct Rate
    {
        double radiansPerSample = 0.0, cosStep = 1.0, sinStep = 0.0;
    };

    /** Each lane's phase, its sine and cosine, and the samples left until the next re-anchoring. */
    struct Phasor
    {
        Pairs phase{}; // radians, 0 <= phase < 2 pi
        Pairs sine{}, cosine{};
        int samplesUntilResync = 0;

        void advance (const Rate& rate) noexcept
        {
            for (auto& pair : phase)
            {
                pair += rate.radiansPerSample;
                pair = pair >= twoPi ? pair - twoPi : pair;
            }

            if (--samplesUntilResync > 0)
            {
                for (size_t half = 0; half < 2; ++half)
                {
                    const auto nextSine = sine[half] * rate.cosStep + cosine[half] * rate.sinStep;
                    cosine[half] = cosine[half] * rate.cosStep - sine[half] * rate.sinStep;
                    sine[half] = nextSine;
                }
            }
            else
            {
                resync();
            }
        }

        void resync() noexcept
        {
            for (size_t half = 0; half < 2; ++half)
                for (int lane = 0; lane < 2; ++lane)
                {
                    sine[half][lane] = std::sin (phase[half][lane]);
                    cosine[half][lane] = std::cos (phase[half][lane]);
                }
            samplesUntilResync = resyncInterval;
        }
    };

    std::array<Rate, 2> rates; // one per quality, indexed by Quality
    Phases startPhase{};
    Phasor phasor;
};
} // namespace corvane
