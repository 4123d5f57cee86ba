/*
 * Collects everything the report needs while aligned input and output blocks stream in. add
 * updates running peaks and sums of squares, and builds mono fold-downs as (L + R) / 2. It also
 * gathers the output's L/R sums into the current 50 ms segment and feeds six WelchAverage spectra.
 * report merges the unfinished segment into the whole-file sums, so the final partial segment
 * still counts. foldDownBands compares third-octave band powers of the output fold-down with the
 * input's, after removing the broadband fold-down level.
 */
#include "tools/render/RenderAnalysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr double segmentSeconds = 0.05;
// Bands this far below the input's strongest carry too little to judge a fold-down by.
constexpr double relevantBandRangeDb = 50.0;
// Third-octave centres 1000 * 10^(k / 10), from 31.5 Hz to 20 kHz (IEC 61260 base-ten bands).
constexpr int lowestBand = -15, highestBand = 13;
// The band edges are the centre divided and multiplied by this ratio; the 1 kHz band spans about
// 891 to 1122 Hz.
constexpr double halfBandRatio = 1.1220184543019633; // 10^(1/20)
// Flooring the output power at input × 1e-15 keeps the ratio finite.
constexpr double cancelledBandFloor = 1.0e-15;       // -150 dB

double ratioDb (double numerator, double denominator)
{
    // A zero or negative argument gives NaN rather than −infinity; silence is reported as NaN.
    if (denominator <= 0.0 || numerator <= 0.0)
        return std::nan ("");
    return 10.0 * std::log10 (numerator / denominator);
}

double levelDb (double linear)
{
    // Amplitude in dB; for example, 0.5 gives about −6.02 dB.
    return linear > 0.0 ? 20.0 * std::log10 (linear) : std::nan ("");
}
} // namespace

void RenderAnalysis::Segment::merge (const Segment& other)
{
    leftSquares += other.leftSquares;
    rightSquares += other.rightSquares;
    leftTimesRight += other.leftTimesRight;
    numSamples += other.numSamples;
    // Sums add up, but reductionDb keeps the deepest value of either stretch.
    reductionDb = juce::jmax (reductionDb, other.reductionDb);
}

double RenderAnalysis::Segment::correlation() const
{
    if (leftSquares <= 0.0 || rightSquares <= 0.0)
        return std::nan ("");
    // Identical channels give 1 and inverted channels give −1. The clamp absorbs rounding just
    // past ±1.
    return juce::jlimit (-1.0, 1.0, leftTimesRight / std::sqrt (leftSquares * rightSquares));
}

// Identical channels have zero side energy, and inverted ones zero mid energy; both give NaN
// through ratioDb.
double RenderAnalysis::Segment::sideToMidDb() const
{
    // (L - R)^2 / 4 and (L + R)^2 / 4 summed, from the same three sums.
    return ratioDb (leftSquares + rightSquares - 2.0 * leftTimesRight, leftSquares + rightSquares + 2.0 * leftTimesRight);
}

RenderAnalysis::RenderAnalysis (double rate)
    : sampleRate (rate),
      segmentSamples (juce::jmax (1, juce::roundToInt (rate * segmentSeconds))),
      inputLeft (rate), inputRight (rate), outputLeft (rate), outputRight (rate), inputFold (rate), outputFold (rate)
{
}

void RenderAnalysis::add (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int numSamples, float reductionDb)
{
    // The scratch buffers only grow, so once the largest block has arrived add stops allocating.
    if (inputFoldBlock.size() < (size_t) numSamples)
    {
        inputFoldBlock.resize ((size_t) numSamples);
        outputFoldBlock.resize ((size_t) numSamples);
    }
    const auto* inL = input.getReadPointer (0);
    const auto* inR = input.getReadPointer (1);
    const auto* l = output.getReadPointer (0);
    const auto* r = output.getReadPointer (1);

    for (int n = 0; n < numSamples; ++n)
    {
        inputPeak = juce::jmax (inputPeak, (double) std::abs (inL[n]), (double) std::abs (inR[n]));
        outputPeak = juce::jmax (outputPeak, (double) std::abs (l[n]), (double) std::abs (r[n]));
        // Sums run over both channels; report divides by 2 × totalSamples.
        inputSquares += (double) inL[n] * inL[n] + (double) inR[n] * inR[n];
        outputSquares += (double) l[n] * l[n] + (double) r[n] * r[n];
        inputFoldBlock[(size_t) n] = 0.5f * (inL[n] + inR[n]);
        outputFoldBlock[(size_t) n] = 0.5f * (l[n] + r[n]);
        inputFoldSquares += (double) inputFoldBlock[(size_t) n] * inputFoldBlock[(size_t) n];
        outputFoldSquares += (double) outputFoldBlock[(size_t) n] * outputFoldBlock[(size_t) n];

        current.leftSquares += (double) l[n] * l[n];
        current.rightSquares += (double) r[n] * r[n];
        current.leftTimesRight += (double) l[n] * r[n];
        current.reductionDb = juce::jmax (current.reductionDb, reductionDb);
        // current persists across calls, so segments span block boundaries. A full segment goes to
        // whole and to timeline, and std::exchange resets current.
        if (++current.numSamples == segmentSamples)
        {
            whole.merge (current);
            timeline.push_back (std::exchange (current, {}));
        }
    }
    totalSamples += numSamples;

    inputLeft.add (inL, numSamples);
    inputRight.add (inR, numSamples);
    outputLeft.add (l, numSamples);
    outputRight.add (r, numSamples);
    inputFold.add (inputFoldBlock.data(), numSamples);
    outputFold.add (outputFoldBlock.data(), numSamples);
}

RenderReport RenderAnalysis::report() const
{
    auto all = whole;
    all.merge (current);
    // The floor of 1 keeps an empty analysis from dividing by zero; its levels come out NaN.
    const auto values = (double) juce::jmax ((juce::int64) 1, 2 * totalSamples);

    RenderReport report;
    report.inputPeakDb = levelDb (inputPeak);
    report.inputRmsDb = levelDb (std::sqrt (inputSquares / values));
    report.outputPeakDb = levelDb (outputPeak);
    report.outputRmsDb = levelDb (std::sqrt (outputSquares / values));
    report.correlation = all.correlation();
    report.sideToMidDb = all.sideToMidDb();
    report.monoFoldDownLevelDb = foldDownLevelDb();

    // These stay NaN unless some band qualifies.
    report.monoFoldDownWorstBandDb = report.monoFoldDownWorstBandHz = std::nan ("");
    const auto bands = foldDownBands();
    // The worst band is the largest absolute deviation, boost or cut. max_element keeps the first
    // of equal bands, which is the lowest in frequency.
    const auto worst = std::max_element (bands.begin(), bands.end(), [] (const Band& a, const Band& b)
                                         { return std::abs (a.deviationDb) < std::abs (b.deviationDb); });
    if (worst != bands.end())
    {
        report.monoFoldDownWorstBandDb = worst->deviationDb;
        report.monoFoldDownWorstBandHz = worst->centreHz;
    }
    return report;
}

std::vector<double> RenderAnalysis::inputSpectrum() const
{
    auto power = inputLeft.averagePower();
    const auto right = inputRight.averagePower();
    for (size_t bin = 0; bin < power.size(); ++bin)
        power[bin] = 0.5 * (power[bin] + right[bin]);
    return power;
}

std::vector<double> RenderAnalysis::outputSpectrum() const
{
    auto power = outputLeft.averagePower();
    const auto right = outputRight.averagePower();
    for (size_t bin = 0; bin < power.size(); ++bin)
        power[bin] = 0.5 * (power[bin] + right[bin]);
    return power;
}

double RenderAnalysis::foldDownLevelDb() const
{
    // The ratio is NaN when either fold-down is silent, and then foldDownBands returns nothing.
    return ratioDb (outputFoldSquares, inputFoldSquares);
}

std::vector<RenderAnalysis::Band> RenderAnalysis::foldDownBands() const
{
    const auto level = foldDownLevelDb();
    if (!std::isfinite (level))
        return {};

    const auto in = inputFoldDownSpectrum(), out = outputFoldDownSpectrum();
    const auto binHz = getBinHz();
    // topHz is the frequency of the last bin. Centres rise with k, so the first band whose upper
    // edge passes topHz ends the search.
    const auto topHz = (double) (in.size() - 1) * binHz;
    struct Measured
    {
        double centreHz, input, output;
    };
    std::vector<Measured> measured;
    double strongest = 0.0;
    for (int k = lowestBand; k <= highestBand; ++k)
    {
        // k = −15 gives about 31.6 Hz and k = 13 about 19953 Hz.
        const auto centre = 1000.0 * std::pow (10.0, k / 10.0);
        const auto low = centre / halfBandRatio, high = centre * halfBandRatio;
        if (high > topHz)
            break;
        const Measured band{centre, WelchAverage::bandPower (in, binHz, low, high), WelchAverage::bandPower (out, binHz, low, high)};
        // strongest is measured across all bands in range, before any is dropped.
        strongest = juce::jmax (strongest, band.input);
        measured.push_back (band);
    }

    std::vector<Band> bands;
    for (const auto& band : measured)
    {
        // A band with no input power, or more than 50 dB below the strongest, is skipped. For
        // example, 1e−6 against 1.0 is 60 dB down.
        if (band.input <= 0.0 || ratioDb (strongest, band.input) > relevantBandRangeDb)
            continue;
        // A band that cancels completely is the worst case there is, not a missing value.
        const auto output = juce::jmax (band.output, band.input * cancelledBandFloor);
        // Example: with a broadband level of −1 dB, a band at −7 dB deviates by −6 dB.
        bands.push_back ({band.centreHz, ratioDb (output, band.input) - level});
    }
    return bands;
}
