/*
 * Synthesises the built-in demo as one mono buffer, in three steps. render first lists the notes:
 * an eight-note arpeggio 0.3 s apart, then two six-string strums. addPluck then mixes each note in
 * as a noise-filled loop that is averaged on every pass. Finally addRingingResonance sends the sum
 * through one narrow peak filter, and render scales the peak to 0.5. All notes draw from one
 * random generator with a fixed seed, in list order, so every render at a given rate gives the
 * same samples.
 */
#include "tools/render/DemoPhrase.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
// Open-position E major shapes: an arpeggio, then two strums a bar apart.
constexpr double e2 = 82.41, b2 = 123.47, e3 = 164.81, gs3 = 207.65, b3 = 246.94, e4 = 329.63;
constexpr double a2 = 110.0, a3 = 220.0, cs4 = 277.18;

// The strings lose a little energy every period; brighter notes decay a little faster.
constexpr float loopGain = 0.996f;
// A guitar body or cabinet mode that rings well above its neighbours.
constexpr double resonanceHz = 2450.0, resonanceQ = 14.0;
constexpr float resonanceGainDb = 14.0f;
} // namespace

juce::AudioBuffer<float> DemoPhrase::render (double sampleRate)
{
    juce::AudioBuffer<float> buffer (1, (int) std::ceil (lengthSeconds * sampleRate));
    // addPluck adds into the buffer, so the buffer has to start at zero.
    buffer.clear();
    // Notes take their noise from this generator in the order they are pushed, so reordering the
    // list changes every later note's noise.
    juce::Random random (2026);

    std::vector<Note> notes;
    const double arpeggio[] = {e2, b2, e3, gs3, b3, e4, b3, gs3};
    for (int i = 0; i < 8; ++i)
        notes.push_back ({0.05 + 0.3 * i, arpeggio[i], 0.8f});
    const double eMajor[] = {e2, b2, e3, gs3, b3, e4};
    const double aMajor[] = {e2, a2, e3, a3, cs4, e4};
    for (int string = 0; string < 6; ++string)
    {
        // A downstroke reaches the strings a few milliseconds apart.
        notes.push_back ({2.6 + 0.012 * string, eMajor[string], 0.6f});
        notes.push_back ({4.2 + 0.012 * string, aMajor[string], 0.6f});
    }

    for (const auto& note : notes)
        addPluck (buffer, sampleRate, note, random);
    addRingingResonance (buffer, sampleRate);
    // This scales the peak to 0.5. The 0.001 floor keeps a silent buffer from dividing by zero.
    buffer.applyGain (0.5f / juce::jmax (0.001f, buffer.getMagnitude (0, 0, buffer.getNumSamples())));
    return buffer;
}

void DemoPhrase::addPluck (juce::AudioBuffer<float>& buffer, double sampleRate, const Note& note, juce::Random& random)
{
    // The period is rounded, so the pitch is slightly off; for example, 48000 / 82.41 ≈ 582.4
    // becomes 582 samples. It is never under 2, so the loop always has a neighbour to average
    // with.
    const auto period = juce::jmax (2, (int) std::round (sampleRate / note.frequencyHz));
    std::vector<float> loop ((size_t) period);
    for (auto& sample : loop)
        sample = (random.nextFloat() * 2.0f - 1.0f) * note.velocity;

    // A start at or past the buffer's end skips the loop and adds nothing.
    const auto start = (int) (note.startSeconds * sampleRate);
    auto* out = buffer.getWritePointer (0);
    size_t index = 0;
    for (int n = start; n < buffer.getNumSamples(); ++n)
    {
        const auto next = (index + 1) % loop.size();
        // Each pass averages neighbouring samples and scales them by loopGain, so high harmonics
        // fade first and the note decays. The old value is output before it is replaced.
        const auto averaged = loopGain * 0.5f * (loop[index] + loop[next]);
        out[n] += loop[index];
        loop[index] = averaged;
        index = next;
    }
}

void DemoPhrase::addRingingResonance (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    juce::dsp::IIR::Filter<float> filter (juce::dsp::IIR::Coefficients<float>::makePeakFilter (
        sampleRate, resonanceHz, resonanceQ, juce::Decibels::decibelsToGain (resonanceGainDb)));
    auto* samples = buffer.getWritePointer (0);
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        samples[n] = filter.processSample (samples[n]);
}
