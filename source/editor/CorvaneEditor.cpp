#include "editor/CorvaneEditor.h"

#include "editor/PanelLayout.h"
#include "processor/CorvaneProcessor.h"

#include <cmath>

CorvaneEditor::CorvaneEditor (CorvaneProcessor& p)
    : AudioProcessorEditor (p), canvas (p)
{
    addAndMakeVisible (canvas);
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (4.0 / 3.0);
    setResizeLimits (MIN_WIDTH, MIN_HEIGHT, MAX_WIDTH, MAX_HEIGHT);
    setSize (OPEN_WIDTH, OPEN_HEIGHT);
}

CorvaneEditor::~CorvaneEditor() = default;

void CorvaneEditor::paint (juce::Graphics& g)
{
    // Inside its edges the canvas covers every pixel with opaque artwork, so
    // the backdrop is only painted along them: the resampled panel's last
    // pixel row and column blend onto it.
    const auto edgePixels = 2.0f / juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
    const auto inside = getLocalArea (&canvas, canvas.getLocalBounds().toFloat()).reduced (edgePixels);
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (inside.getX()), (int) std::ceil (inside.getY()),
                                                                   (int) std::floor (inside.getRight()),
                                                                   (int) std::floor (inside.getBottom())));
    g.fillAll (juce::Colour (OzoCanvas::BACKDROP));
}

void CorvaneEditor::resized()
{
    // Only the width sets the scale; the 4:3 ratio keeps the canvas filling the window.
    canvas.setBounds (0, 0, PanelLayout::ARTWORK_WIDTH, PanelLayout::ARTWORK_HEIGHT);
    const auto scale = (float) getWidth() / (float) PanelLayout::ARTWORK_WIDTH;
    canvas.setTransform (juce::AffineTransform::scale (scale, scale));
}
