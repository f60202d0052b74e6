// The canvas's picture. Resampling the panel photograph and blurring seven
// knob shadows cost most of a repaint, and the 33 ms timer repaints the whole
// pedal, so everything that stays put is painted once into the static layer at
// the window's physical pixel size and copied pixel for pixel from then on.
// What moves is painted live over it, in the same order as before, so the
// picture is the one the uncached path paints.
#include "editor/OzoCanvas.h"

#include "editor/PanelLayout.h"
#include "editor/StretchedPicture.h"

#include <cmath>

namespace
{
using Layers = OzoKnobLookAndFeel::Layers;

// Whether the ellipse inscribed in `ellipse` comes within `distance` of
// `point`. Its outline is walked in steps no longer than the slack added.
bool ellipseComesWithin (juce::Rectangle<float> ellipse, juce::Point<float> point, float distance)
{
    const auto centre = ellipse.getCentre();
    const auto a = 0.5f * ellipse.getWidth(), b = 0.5f * ellipse.getHeight();
    const auto dx = (point.x - centre.x) / a, dy = (point.y - centre.y) / b;

    if (dx * dx + dy * dy <= 1.0f)
        return true;

    constexpr int steps = 256;
    const auto slack = juce::MathConstants<float>::twoPi * juce::jmax (a, b) / (float) steps;

    for (int i = 0; i < steps; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) steps;
        const juce::Point<float> outline (centre.x + a * std::cos (angle), centre.y + b * std::sin (angle));

        if (outline.getDistanceFrom (point) <= distance + slack)
            return true;
    }

    return false;
}

// Paints a child as the component tree paints it: clipped to its bounds,
// origin at its top-left corner.
void paintChildAt (juce::Graphics& g, juce::Component& child)
{
    const juce::Graphics::ScopedSaveState state (g);

    if (g.reduceClipRegion (child.getBounds()))
    {
        g.setOrigin (child.getPosition());
        child.paintEntireComponent (g, false);
    }
}
} // namespace

std::array<juce::Slider*, 7> OzoCanvas::knobsInStackingOrder() noexcept
{
    return { &inGainKnob, &outGainKnob, &depthKnob, &eqLowKnob, &eqMidKnob, &eqHighKnob, &tuboKnob };
}

void OzoCanvas::setLayerCaching (bool shouldCache)
{
    layerCaching = shouldCache;

    for (auto* shadow : { &knobLookAndFeel.bodyShadow, &hpfSwitch.knobShadow, &lpfSwitch.knobShadow, &listenButton.glow,
                          &learnButton.glow, &preButton.glow, &postButton.glow, &footswitchButton.capShadow })
        shadow->setCaching (shouldCache);

    staticLayer = {};
    staticLayerKey = {};
    repaint();
}

bool OzoCanvas::bloomMayShow() const noexcept
{
    // The flicker never lifts the glow by more than both its depths, so below
    // this the bloom stays dark however the phase falls. Deciding on the
    // smoothed glow rather than the flickering one keeps the static layer from
    // being rebuilt tick after tick while the glow hovers at the threshold.
    return tubeGlow * (1.0f + FLICKER_DEPTH_SLOW + FLICKER_DEPTH_FAST) > BLOOM_THRESHOLD;
}

juce::uint32 OzoCanvas::knobsClearOfLiveArt (float physicalScale) noexcept
{
    // A knob's body can only come from the static layer if nothing painted
    // live beneath it (the lit tube strip, the bloom) reaches its pixels.
    // Two physical pixels of margin cover the antialiased edges on both sides.
    // Near full drive that leaves out the two middle tone knobs.
    const auto margin = 2.0f / physicalScale;
    const bool bloom = bloomMayShow();
    const auto knobs = knobsInStackingOrder();
    juce::uint32 clear = 0;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        const auto box = knobs[i]->getBounds().toFloat();
        const auto reach = OzoKnobLookAndFeel::PAINTED_REACH + margin;

        if (! box.expanded (margin).intersects (tubeWindowArea())
            && ! (bloom && ellipseComesWithin (bloomArea(), box.getCentre(), reach)))
            clear |= 1u << i;
    }

    return clear;
}

juce::Rectangle<float> OzoCanvas::tubeWindowArea() noexcept
{
    using PanelLayout::TUBE_WINDOWS;
    return juce::Rectangle<int> (TUBE_WINDOWS.x, TUBE_WINDOWS.y, TUBE_WINDOWS.w, TUBE_WINDOWS.h).toFloat();
}

// The outer of the bloom's two ellipses, which holds the inner one.
juce::Rectangle<float> OzoCanvas::bloomArea() noexcept
{
    return LiveTubeArt::bloomAreaAround (tubeWindowArea());
}

void OzoCanvas::paint (juce::Graphics& g)
{
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto knobs = knobsInStackingOrder();

    if (! layerCaching || ! (physicalScale > 0.0f) || ! std::isfinite (physicalScale))
    {
        for (auto* knob : knobs)
            OzoKnobLookAndFeel::setLayers (*knob, Layers::bodyAndPointer);

        paintStaticArt (g, false);
        paintLiveTubes (g, physicalScale);
        return;
    }

    const StaticLayerKey key { physicalScale, showingBackPanel, showingBackPanel ? 0u : knobsClearOfLiveArt (physicalScale),
                               showingBackPanel ? screen.getStillRate() : 0.0 };

    if (! staticLayer.isValid() || ! (key == staticLayerKey))
        rebuildStaticLayer (key);

    for (size_t i = 0; i < knobs.size(); ++i)
        OzoKnobLookAndFeel::setLayers (*knobs[i], (key.knobBodies >> i) & 1u ? Layers::pointerOnly : Layers::bodyAndPointer);

    // Undoing the scale makes the whole transform a whole-pixel translation,
    // which the renderer copies without resampling.
    g.drawImageTransformed (staticLayer, juce::AffineTransform::scale (1.0f / physicalScale));

    paintLiveTubes (g, physicalScale);
}

void OzoCanvas::paintOverChildren (juce::Graphics&)
{
    // A knob painted on its own, outside this canvas's pass, draws whole.
    for (auto* knob : knobsInStackingOrder())
        OzoKnobLookAndFeel::setLayers (*knob, Layers::bodyAndPointer);
}

void OzoCanvas::rebuildStaticLayer (const StaticLayerKey& key)
{
    const auto area = getLocalBounds().toFloat().transformedBy (juce::AffineTransform::scale (key.physicalScale))
                          .getSmallestIntegerContainer();

    if (staticLayer.getBounds() != area.withZeroOrigin())
        staticLayer = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

    {
        juce::Graphics g (staticLayer);
        g.fillAll (juce::Colour (BACKDROP));
    }

    // The panel photograph, resampled to the layer's pixels as JUCE would.
    const auto& panel = key.backPanel ? backPanelImage : frontPanelImage;
    const bool panelDrawn = panel.isValid() && drawStretchedPicture (staticLayer, key.physicalScale, panel, getLocalBounds().toFloat());

    {
        juce::Graphics g (staticLayer);
        g.addTransform (juce::AffineTransform::scale (key.physicalScale));
        paintStaticArt (g, panelDrawn);

        const auto knobs = knobsInStackingOrder();

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            if (((key.knobBodies >> i) & 1u) == 0)
                continue;

            OzoKnobLookAndFeel::setLayers (*knobs[i], Layers::bodyOnly);
            paintChildAt (g, *knobs[i]);
        }
    }

    staticLayerKey = key;
    ++staticLayerBuilds;
}

void OzoCanvas::paintStaticArt (juce::Graphics& g, bool panelDrawn)
{
    const auto bounds = getLocalBounds().toFloat();

    if (showingBackPanel)
    {
        if (! panelDrawn)
        {
            if (backPanelImage.isValid())
                g.drawImage (backPanelImage, bounds, juce::RectanglePlacement::stretchToFit);
            else
                g.fillAll (juce::Colour (0xff1c1c1e));
        }

        // The plate's version is the build's own, engraved as the artwork engraves.
        const auto& box = PanelLayout::BACK_VERSION;
        g.setColour (juce::Colour (0xff1d2421));
        g.setFont (juce::Font (panelTypeface).withHeight (14.0f).withExtraKerningFactor (0.1f));
        g.drawText (JucePlugin_VersionString, juce::Rectangle<float> ((float) box.x, (float) box.y, (float) box.w, (float) box.h),
                    juce::Justification::centredLeft, false);

        // The screen's glass and grid, which only change with the sample rate.
        const juce::Graphics::ScopedSaveState save (g);
        g.addTransform (juce::AffineTransform::translation ((float) screen.getX(), (float) screen.getY()));
        screen.paintStill (g);
        return;
    }

    if (! panelDrawn)
    {
        if (frontPanelImage.isValid())
            g.drawImage (frontPanelImage, bounds, juce::RectanglePlacement::stretchToFit);
        else
            g.fillAll (juce::Colour (0xff1c6b4f));
    }

    if (tubesDarkImage.isValid())
        g.drawImage (tubesDarkImage, tubeWindowArea(), juce::RectanglePlacement::stretchToFit);
}

void OzoCanvas::paintLiveTubes (juce::Graphics& g, float physicalScale)
{
    if (showingBackPanel)
        return;

    const auto windows = tubeWindowArea();

    // Near full drive a warm bloom spreads around the windows.
    const auto bloom = juce::jlimit (0.0f, 1.0f, (tubeGlowFlicker - BLOOM_THRESHOLD) / (1.0f - BLOOM_THRESHOLD));

    if (physicalScale > 0.0f && std::isfinite (physicalScale))
    {
        liveTubeArt.paint (g, tubesLitImage, windows, physicalScale, tubeGlowFlicker, bloom, layerCaching);
        return;
    }

    // A context with no pixel grid to align to: drawn directly.
    if (tubesLitImage.isValid() && tubeGlowFlicker > 0.001f)
    {
        g.setOpacity (tubeGlowFlicker);
        g.drawImage (tubesLitImage, windows, juce::RectanglePlacement::stretchToFit);
        g.setOpacity (1.0f);
    }

    if (bloom > 0.001f)
        LiveTubeArt::paintBloom (g, windows, bloom);
}
