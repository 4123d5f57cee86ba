#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A desktop window for tests without a display: it draws nothing and records every area its
    component asks it to repaint, so a test sees exactly what a real window would have drawn. */
class CountingWindow : public juce::Component
{
public:
    /** Puts the content on the desktop inside this window. */
    explicit CountingWindow (juce::Component& content);
    ~CountingWindow() override;

    /** The repaint requests since the last reset. */
    int repaints() const noexcept { return repaintCount; }
    /** The union of the areas asked for since the last reset, in window pixels. */
    const juce::RectangleList<int>& repaintedArea() const noexcept { return area; }
    void resetCounts();

    /** What the window manager reports: a minimised window is not showing. */
    void setMinimisedByWindowManager (bool minimised) noexcept { isMinimisedNow = minimised; }

private:
    class Peer;
    juce::ComponentPeer* createNewPeer (int styleFlags, void* nativeWindow) override;

    int repaintCount = 0;
    juce::RectangleList<int> area;
    bool isMinimisedNow = false;
};
