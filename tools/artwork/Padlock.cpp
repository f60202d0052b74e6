#include "Artwork.h"

namespace Artwork
{
// A bold padlock outline that still reads at 45 x 45 pixels on the panel:
// heavy strokes, a filled keyhole. Unlocked, the shackle is lifted and its
// right leg stands free of the body.
juce::Image renderPadlock (bool locked)
{
    constexpr float size = 712.0f;
    constexpr float stroke = 54.0f;
    constexpr float cx = size * 0.5f;
    constexpr float legSpan = 124.0f;   // from the centre line to each leg
    constexpr float bodyTop = 330.0f;

    juce::Image picture (juce::Image::ARGB, (int) size, (int) size, true);
    juce::Graphics g (picture);

    const auto ink = locked ? juce::Colour (0xffff8a1c) : juce::Colour (0xff4a2914);
    const auto lift = locked ? 0.0f : 78.0f;
    const auto archCentreY = 236.0f - lift;

    juce::Path shackle;
    shackle.startNewSubPath (cx - legSpan, bodyTop + 10.0f);
    shackle.lineTo (cx - legSpan, archCentreY);
    shackle.addCentredArc (cx, archCentreY, legSpan, legSpan, 0.0f,
                           -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
    shackle.lineTo (cx + legSpan, locked ? bodyTop + 10.0f : archCentreY + 52.0f);

    const juce::PathStrokeType shackleStroke (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (ink);
    g.strokePath (shackle, shackleStroke);

    const auto body = juce::Rectangle<float> (cx - 214.0f, bodyTop, 428.0f, 318.0f);
    juce::Path bodyOutline;
    bodyOutline.addRoundedRectangle (body.reduced (stroke * 0.5f), 58.0f);
    g.strokePath (bodyOutline, juce::PathStrokeType (stroke));

    // Keyhole: a round head over a tapering slot (filled one by one so their
    // overlap stays solid).
    g.fillEllipse (juce::Rectangle<float> (92.0f, 92.0f).withCentre ({ cx, body.getCentreY() - 26.0f }));
    juce::Path slot;
    slot.addTriangle (cx, body.getCentreY() - 40.0f,
                      cx - 34.0f, body.getCentreY() + 78.0f,
                      cx + 34.0f, body.getCentreY() + 78.0f);
    g.fillPath (slot);

    return picture;
}
} // namespace Artwork
