#pragma once

#include "AllpassChain.h"
#include "BranchLanes.h"
#include "ModulatedFractionalDelay.h"
#include "Quality.h"
#include "WidenerChunk.h"
#include <array>

namespace corvane
{
/** Decorrelates the body and the presence band twice, differently: the four branches (body A and B,
    presence A and B) run side by side through table-A or table-B all-pass sections, then through
    their own modulated delay, the B delays 2.173 rad out of phase with the A ones. Half
    the difference of an A and a B branch is synthetic side. */
class BranchDecorrelator
{
public:
    /** Base delay of the body branches, in units of 0.32 ms: about 1.2 samples at 48 kHz. */
    static constexpr float bodyBaseDelay = 0.08f;
    /** Base delay of the presence branches, 0.32 ms. */
    static constexpr float presenceBaseDelay = 1.0f;
    /** Start phase of each branch's modulation in radians: the B branches start 2.173 rad later. */
    static constexpr std::array<double, numBranches> startPhases{0.0, 2.173, 0.0, 2.173};

    /** Sets the delays up for a rate in Hz and resets. Real-time safe. */
    void prepare (double sampleRate) noexcept;
    /** Installs the all-pass length of a quality (A, B, A, B tables) and keeps it for the delay
        reads and the modulation rate. Keeps the signal state. Real-time safe. */
    void setQuality (Quality newQuality) noexcept;
    /** Clears the all-pass and delay memory and restarts the modulation; keeps the quality.
        Real-time safe. */
    void reset() noexcept;

    /** The first numSamples samples of a chunk of the body and presence bands in, the four
        decorrelated branches of each out, each delay swinging by its lane of the sample's
        modDepths. Real-time safe. */
    void process (const ChunkSamples& body, const ChunkSamples& presence, const ChunkLanes& modDepths, ChunkLanes& branches,
                  int numSamples) noexcept;

private:
    AllpassChain allpass;
    ModulatedFractionalDelay delays;
    Quality quality = Quality::Live;
};
} // namespace corvane
