/*
 * Builds test buffers from a recipe and a juce::Random seed: a sine, white noise,
 * channel-correlated noise, pink noise, a swelling two-partial tone and a clipped plucked-string
 * riff. Each generator allocates a new buffer and fills it sample by sample, so a call never
 * depends on an earlier call. Two private helpers carry state from sample to sample: a pink filter
 * with seven running terms and a plucked string's circulating loop. Each is created anew for every
 * channel, so channels share no filter or string history. pinkNoise still draws every channel from
 * one Random, so its channels are consecutive stretches of a single stream.
 */
#include "tests/TestSignals.h"

#include <array>
#include <cmath>
#include <vector>

namespace test_signals
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Maps nextFloat's [0, 1) onto [-1, 1): a draw of 0 gives -1 and a draw of 0.75 gives 0.5.
float uniform (juce::Random& random) noexcept
{
    return random.nextFloat() * 2.0f - 1.0f;
}

/** Paul Kellet's refined pink filter on white noise: accurate to 0.05 dB above 9.2 Hz at 44.1 kHz.
    https://www.firstpr.com.au/dsp/pink-noise/ */
class PinkFilter
{
public:
    double next (double white) noexcept
    {
        b[0] = 0.99886 * b[0] + white * 0.0555179;
        b[1] = 0.99332 * b[1] + white * 0.0750759;
        b[2] = 0.96900 * b[2] + white * 0.1538520;
        b[3] = 0.86650 * b[3] + white * 0.3104856;
        b[4] = 0.55000 * b[4] + white * 0.5329522;
        b[5] = -0.7616 * b[5] - white * 0.0168980;
        // b[6] is summed before it is overwritten, so it adds the previous sample's white term, a
        // one-sample delay.
        const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
        b[6] = white * 0.115926;
        return pink;
    }

private:
    std::array<double, 7> b{};
};

/** Karplus-Strong plucked string: a noise burst circulating through an averaging, decaying loop.
    Karplus and Strong, "Digital Synthesis of Plucked-String and Drum Timbres", CMJ 7(2), 1983. */
class PluckedString
{
public:
    void pluck (int periodSamples, juce::Random& random)
    {
        // jmax keeps the loop at two samples or more, so position and nextPosition always differ;
        // a period of 1 or less becomes 2.
        loop.resize ((size_t) juce::jmax (2, periodSamples));
        for (auto& sample : loop)
            sample = uniform (random);
        position = 0;
    }

    double next() noexcept
    {
        // Before the first pluck the loop is empty; returning silence here avoids a modulo by a
        // size of zero.
        if (loop.empty())
            return 0.0;
        const auto nextPosition = (position + 1) % loop.size();
        const auto out = loop[position];
        // Each sample read is replaced by the decayed mean of itself and its neighbour, which
        // low-passes the loop on every pass: 1.0 next to 0.0 becomes 0.498.
        loop[position] = decay * 0.5 * (loop[position] + loop[nextPosition]);
        position = nextPosition;
        return out;
    }

private:
    static constexpr double decay = 0.996; // a bright string that rings for a few hundred ms
    std::vector<double> loop;
    size_t position = 0;
};
} // namespace

juce::AudioBuffer<float> sine (int numChannels, int numSamples, double sampleRate, double hz, float amplitude)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (ch, n, amplitude * (float) std::sin (twoPi * hz * n / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> whiteNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (ch, n, amplitude * uniform (random));
    return buffer;
}

juce::AudioBuffer<float> correlatedNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // Samples are the outer loop so that one shared draw per instant is taken before each
    // channel's own draw; the weights 0.8 and 0.2 add to 1, so the peak stays within amplitude.
    for (int n = 0; n < numSamples; ++n)
    {
        const auto common = uniform (random);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, n, amplitude * (0.8f * common + 0.2f * uniform (random)));
    }
    return buffer;
}

juce::AudioBuffer<float> pinkNoise (int numChannels, int numSamples, juce::int64 seed, float amplitude)
{
    // The filter's output peaks near 4 for full-scale white noise; 0.22 keeps it inside +-1.
    constexpr double normalise = 0.22;
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        PinkFilter filter;
        // jlimit clips the normalised filter output to ±1 before the gain is applied, so the
        // output never exceeds amplitude.
        for (int n = 0; n < numSamples; ++n)
            buffer.setSample (ch, n, (float) juce::jlimit (-1.0, 1.0, normalise * filter.next (uniform (random))) * amplitude);
    }
    return buffer;
}

juce::AudioBuffer<float> swellingTone (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int n = 0; n < numSamples; ++n)
        {
            const auto t = n / sampleRate;
            // The upper partial moves up by 30 Hz per channel index: channel 1 plays 2480 Hz.
            const auto tone = 0.3 * std::sin (twoPi * 196.0 * t) + 0.2 * std::sin (twoPi * (2450.0 + 30.0 * ch) * t);
            // The swell 0.5 + 0.5·sin(3t) stays between 0 and 1 and repeats about every 2.09 s;
            // the added noise stays within ±0.025.
            buffer.setSample (ch, n, (float) (tone * (0.5 + 0.5 * std::sin (3.0 * t)) + 0.05 * (random.nextFloat() - 0.5f)));
        }
    return buffer;
}

juce::AudioBuffer<float> clippedGuitarPhrase (int numChannels, int numSamples, double sampleRate, juce::int64 seed)
{
    // A low riff (E2 B2 E3 G3 A2 D3 F#3 B3), a note every 90 ms, driven 8 times into a hard clip at 0.6.
    constexpr std::array<double, 8> riffHz{82.41, 123.47, 164.81, 196.00, 110.00, 146.83, 185.00, 246.94};
    constexpr double noteSeconds = 0.09, drive = 8.0, clipLevel = 0.6;
    // At 48 kHz a note lasts 4320 samples. The minimum of one sample keeps the modulo below
    // defined at any sample rate.
    const auto noteSamples = juce::jmax (1, (int) std::lround (noteSeconds * sampleRate));

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::Random random (seed + ch);
        PluckedString string;
        for (int n = 0; n < numSamples; ++n)
        {
            if (n % noteSamples == 0)
            {
                // The second take plays a hair flat: one sample longer per period.
                const auto hz = riffHz[(size_t) (n / noteSamples) % riffHz.size()];
                // At 48 kHz the first note's period is lround(48000 / 82.41) = 582 samples on
                // channel 0 and 583 on channel 1.
                string.pluck ((int) std::lround (sampleRate / hz) + ch, random);
            }
            buffer.setSample (ch, n, (float) juce::jlimit (-clipLevel, clipLevel, drive * string.next()));
        }
    }
    return buffer;
}
} // namespace test_signals
