#pragma once

#include <array>

namespace resonance
{
/** Two channels' cascades of biquad sections on SIMD lanes. Within one sample the sections of a
    cascade wait on each other, so the lanes run them as a wavefront: section k works on sample
    n - k while section 0 takes sample n, and every section of both channels steps at once. Runs on
    the widest instruction set the processor offers (chosen once, at the first call). Real-time
    safe: no allocation, no locks. */
namespace CascadeKernels
{
/** Most sections in one channel's cascade. */
inline constexpr int maxSections = 16;
/** Most samples in one call. */
inline constexpr int maxRunSamples = 64;

/** Both channels' sections in transposed direct form II, side by side: lane 2k holds the left
    channel's section k and lane 2k + 1 the right channel's. Lanes a channel does not use must be
    identities (b0 = 1, everything else 0). */
struct StereoCascade
{
    static constexpr int numLanes = 2 * maxSections;
    using Lanes = std::array<float, numLanes>;

    static constexpr Lanes ones()
    {
        Lanes lanes{};
        for (auto& lane : lanes)
            lane = 1.0f;
        return lanes;
    }

    alignas (64) Lanes b0 = ones(); // coefficients, normalised to a0 = 1; identities to begin with
    alignas (64) Lanes b1{}, b2{}, a1{}, a2{};
    alignas (64) Lanes s1{}, s2{}; // section memory
    int numSections = 0;           // sections in use in either channel
};

/** Filters numSamples (up to maxRunSamples) of both channels in place, each sample through
    section 0 first. The coefficients hold still; the memory carries on from call to call. */
void run (StereoCascade& cascade, float* left, float* right, int numSamples) noexcept;
} // namespace CascadeKernels
} // namespace resonance
