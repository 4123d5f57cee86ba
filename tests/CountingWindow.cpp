#include "tests/CountingWindow.h"

class CountingWindow::Peer : public juce::ComponentPeer
{
public:
    Peer (CountingWindow& windowIn, int windowStyle)
        : juce::ComponentPeer (windowIn, windowStyle), window (windowIn) {}

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    // Overlapping requests each add to the count, but the area list keeps only their union.
    void repaint (const juce::Rectangle<int>& newArea) override
    {
        ++window.repaintCount;
        window.area.add (newArea);
    }
    bool isMinimised() const override { return window.isMinimisedNow; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    // Coordinates shift by the stored bounds position; with bounds at (100, 50), local (10, 10)
    // maps to (110, 60).
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // The point is peer-local, so it is tested against the bounds moved to the origin.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"None"}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    CountingWindow& window;
    juce::Rectangle<int> bounds;
};

CountingWindow::CountingWindow (juce::Component& content)
{
    addAndMakeVisible (content);
    setSize (content.getWidth(), content.getHeight());
    setVisible (true);
    addToDesktop (0);
}

CountingWindow::~CountingWindow()
{
    // Removing from the desktop first deletes the peer, which holds a reference to this window,
    // before the window's members go away.
    removeFromDesktop();
    // The caller owns the content, so it is detached rather than left pointing at a destroyed
    // parent.
    removeAllChildren();
}

void CountingWindow::resetCounts()
{
    repaintCount = 0;
    area.clear();
}

juce::ComponentPeer* CountingWindow::createNewPeer (int styleFlags, void*)
{
    return new Peer (*this, styleFlags);
}
