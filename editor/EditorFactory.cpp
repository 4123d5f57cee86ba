#include "editor/PluginEditor.h"

// The processor's window comes from this layer, so that the processor's own library never refers
// to the editor and the command-line tools link without it.
juce::AudioProcessorEditor* CorvaneAudioProcessor::createEditor()
{
    return new CorvaneAudioProcessorEditor (*this);
}

bool CorvaneAudioProcessor::hasEditor() const
{
    return true;
}
