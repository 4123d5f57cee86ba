#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Generated test inputs shared by the tests and the benchmark. Every signal comes from a recipe and
    a seed, so the same call gives the same samples on every run and every machine. */
namespace test_signals
{
/** A sine of the given frequency and peak amplitude on every channel, starting at phase 0. */
juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude);

/** Uniform white noise in [-amplitude, amplitude), independent on every channel. */
juce::AudioBuffer<float> whiteNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude);

/** Noise with a large part shared by the channels (80 %) and a small independent part (20 %), as a
    stereo recording of one source; peak `amplitude`. */
juce::AudioBuffer<float> correlatedNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude);

/** Pink noise (-3 dB per octave, every FFT bin live), independent on every channel, with an RMS
    level of about a quarter of `amplitude` and peaks below it. */
juce::AudioBuffer<float> pinkNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude);

/** Two partials (196 Hz and 2.45 kHz, the upper one detuned per channel) under a slow swell, with a
    little noise: a sustained, sparse tone. */
juce::AudioBuffer<float> swellingTone (int numChannels, int numSamples, double sampleRate, juce::int64 seed);

/** A distorted riff: plucked strings (a new note every 90 ms) driven hard into a clipper, dense in
    harmonics up to the top of the band. Each channel is its own take, as a double-tracked guitar. */
juce::AudioBuffer<float> clippedGuitarPhrase (int numChannels, int numSamples, double sampleRate, juce::int64 seed);
} // namespace test_signals
