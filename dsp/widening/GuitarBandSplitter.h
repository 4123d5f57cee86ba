#pragma once

#include "LR4Filter.h"
#include "WidenerChunk.h"

namespace corvane
{
/** Splits a guitar signal into low, body and presence bands that sum back to the input. The upper
    bands are remainders, not high-pass outputs, so the split is exact up to float rounding. */
class GuitarBandSplitter
{
public:
    /** The three bands of one sample; low + body + presence equals the input. */
    struct Bands
    {
        float low = 0.0f;      /**< below the low-mono cutoff */
        float body = 0.0f;     /**< the rest, below bodyCutoffHz */
        float presence = 0.0f; /**< everything left above bodyCutoffHz */
    };

    /** Fixed crossover between body and presence, in Hz. */
    static constexpr float bodyCutoffHz = 2500.0f;
    /** Low-mono crossover in Hz used until the owner retunes it. */
    static constexpr float defaultLowCutoffHz = 300.0f;

    /** Prepares both crossovers for a rate in Hz, the low-mono one at defaultLowCutoffHz, and
        resets. Real-time safe. */
    void prepare (double sampleRate) noexcept;
    /** Clears both crossovers and keeps their cutoffs. Real-time safe. */
    void reset() noexcept;
    /** Retunes the low-mono crossover to a cutoff in Hz; the owner calls it once per block.
        Real-time safe. */
    void setLowCutoffHz (float hz) noexcept { lowSplit.setCutoffHz (hz); }
    /** Splits one sample. Real-time safe. */
    Bands split (float x) noexcept
    {
        const auto low = lowSplit.processSample (x);
        const auto rest = x - low;
        const auto body = bodySplit.processSample (rest);
        return {low, body, rest - body};
    }

    /** Splits the first numSamples of a chunk into its body and presence bands (the low band is
        what stays mono, so no widener needs it), calling alongside (n) for each sample in the same
        loop: a caller's own recurrence then overlaps the crossovers' instead of waiting for them.
        Real-time safe. */
    template <typename AlongsideStep>
    void splitChunk (const ChunkSamples& input, int numSamples, ChunkSamples& body, ChunkSamples& presence,
                     AlongsideStep&& alongside) noexcept
    {
        // A local copy keeps both crossovers' states in registers for the whole chunk.
        auto crossovers = *this;
        for (size_t n = 0; n < (size_t) numSamples; ++n)
        {
            const auto bands = crossovers.split (input[n]);
            body[n] = bands.body;
            presence[n] = bands.presence;
            alongside (n);
        }
        *this = crossovers;
    }

private:
    LR4Filter lowSplit{LR4Filter::Kind::lowPass};  // retuned by setLowCutoffHz
    LR4Filter bodySplit{LR4Filter::Kind::lowPass}; // fixed at bodyCutoffHz
};
} // namespace corvane
