#include "processor/PluginProcessor.h"

// The command-line tools run the processor without a window: they link this instead of the editor.
juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor()
{
    return nullptr;
}

bool CorvaneAudioProcessor::hasEditor() const
{
    return false;
}
