// The screen's picture: the glass, the grid and the Learn band (still: the
// canvas keeps them in its cached layer), then on every repaint the
// spectrum, the suppressor's response over it, and the line of text on top.
// The markers paint themselves.
#include "editor/SpectrumScreen.h"

#include "analysis/PeakDetector.h"
#include "editor/LearnTooltip.h"
#include "engine/SuppressorResponse.h"

namespace
{
// Colours are ARGB with alpha first, so 0x2a in GRID leaves a faint line over the glass, while the
// 0xff ones cover what lies under them.
const juce::Colour GLASS_TOP { 0xff0c1412 };
const juce::Colour GLASS_BOTTOM { 0xff060908 };
const juce::Colour GRID { 0x2ae8f0e6 };
const juce::Colour LABEL { 0x99cfe0d6 };
const juce::Colour BAND { 0x1438d39b };
const juce::Colour SPECTRUM_LINE { 0xff5fe3a8 };
const juce::Colour SPECTRUM_FILL { 0x4038d39b };
const juce::Colour RESPONSE { 0xfff4f1e4 };
const juce::Colour READOUT { 0xffe8862f };
const juce::Colour TEXT { 0xffe8efe9 };

// The label is hz / 1000 rounded to a whole number, so entries here need to be whole kilohertz:
// 1400 would be labelled 1k.
constexpr float LABELLED_HZ[] = { 1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f };
constexpr float MINOR_HZ[] = { 700.0f, 800.0f, 900.0f, 3000.0f, 5000.0f, 6000.0f, 7000.0f, 9000.0f, 10000.0f, 12000.0f, 14000.0f, 18000.0f, 20000.0f };
// Points across the plot the response is worked out at.
constexpr int RESPONSE_POINTS = 400;
} // namespace

// Fills the whole component, so it has to lie beneath what paint() draws; paint() lays down no
// background of its own.
void SpectrumScreen::paintStill (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (GLASS_TOP, 0.0f, 0.0f, GLASS_BOTTOM, 0.0f, bounds.getBottom(), false));
    g.fillRect (bounds);
    paintGrid (g, plotArea());
}

void SpectrumScreen::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto plot = plotArea();
    paintSpectrum (g, plot);
    paintResponse (g, plot);

    // What to do, or why nothing happened; and while a marker is dragged, where it is.
    const auto status = message.isNotEmpty() ? message
                      : learnLocked           ? LOCKED_TEXT
                      : learning              ? LEARNING_TEXT
                      : isFindShown()         ? (suggestions.count > 0 ? FIND_TEXT : FIND_NOTHING_TEXT)
                                              : HINT_TEXT;
    g.setColour (TEXT);
    g.setFont (juce::Font (typeface).withHeight (16.0f));
    // The text box ends 8 pixels before the FIND button, and a longer status is shortened with an
    // ellipsis instead of running under it. withHeight comes before withY, which moves the box
    // without resizing it.
    g.drawText (status, bounds.withTrimmedLeft (18.0f).withRight ((float) findButton.getX() - 8.0f).withHeight (30.0f).withY (6.0f),
                juce::Justification::centredLeft, true);

    // The cut each slot makes now, at the foot of its line.
    g.setFont (juce::Font (typeface).withHeight (12.0f));
    for (auto& marker : markers)
    {
        // The slot is looked up by the marker's own index, not by its place in the loop.
        const auto& slot = slots[(size_t) marker->index()];
        // Gain is linear, so 1.0 means no cut and gets no label.
        if (! marker->isVisible() || slot.gain >= 1.0f)
            continue;
        g.setColour (LABEL);
        // The floor of 1.0e-5 keeps the logarithm finite: a gain of 0 reads -100.0 dB, and 0.5
        // reads -6.0 dB.
        g.drawText (juce::String (20.0f * std::log10 (std::max (slot.gain, 1.0e-5f)), 1) + " dB",
                    juce::Rectangle<float> (xForHz (slot.freq) + 4.0f, plot.getBottom() - 40.0f, 70.0f, 16.0f),
                    juce::Justification::centredLeft, false);
    }

    // A second pass, so that the dragged marker's readout covers the cut labels of the other slots
    // too.
    for (auto& marker : markers)
    {
        if (! marker->isDragging())
            continue;
        const auto& slot = slots[(size_t) marker->index()];
        const auto text = slotFrequencyText (slot.freq);
        // Keeps the 110-pixel box inside the plot. With a plot from 40 to 640 and a marker at 600,
        // the box would start at 616 but is held at 530. The plot must be at least 110 wide for
        // the limits to stay in order.
        const auto x = juce::jlimit (plot.getX(), plot.getRight() - 110.0f, xForHz (slot.freq) + 16.0f);
        g.setColour (juce::Colour (0xe0101413));
        g.fillRoundedRectangle (x, plot.getY() + 8.0f, 110.0f, 26.0f, 4.0f);
        g.setColour (READOUT);
        g.drawText (text, juce::Rectangle<float> (x, plot.getY() + 8.0f, 110.0f, 26.0f), juce::Justification::centred, false);
    }
}

void SpectrumScreen::paintGrid (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // The Learn band: where Learn looks, and where slots can go.
    const auto bandLeft = xForHz ((float) AnalyzerState::SEARCH_LOW_HZ);
    const auto bandRight = xForHz ((float) AnalyzerState::SEARCH_HIGH_HZ);
    g.setColour (BAND);
    g.fillRect (juce::Rectangle<float> (bandLeft, plot.getY(), bandRight - bandLeft, plot.getHeight()));

    g.setFont (juce::Font (typeface).withHeight (13.0f));
    g.setColour (GRID);
    for (const float hz : MINOR_HZ)
        g.fillRect (juce::Rectangle<float> (xForHz (hz), plot.getY(), 1.0f, plot.getHeight()));
    for (const float hz : LABELLED_HZ)
    {
        const auto x = xForHz (hz);
        // Doubles the alpha from 42 to 84, so labelled lines stand out from the minor ones.
        g.setColour (GRID.withMultipliedAlpha (2.0f));
        g.fillRect (juce::Rectangle<float> (x, plot.getY(), 1.0f, plot.getHeight()));
        g.setColour (LABEL);
        g.drawText (juce::String (juce::roundToInt (hz / 1000.0f)) + "k", juce::Rectangle<float> (x - 30.0f, plot.getBottom() + 6.0f, 60.0f, 18.0f),
                    juce::Justification::centred, false);
    }
    // Steps of 12 are exact in float, so the loop reaches BOTTOM_DB itself and draws nine lines, 0
    // to -96.
    for (float db = TOP_DB; db >= BOTTOM_DB; db -= 12.0f)
    {
        const auto y = yForDb (db);
        g.setColour (GRID);
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (LABEL);
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (2.0f, y - 9.0f, plot.getX() - 8.0f, 18.0f),
                    juce::Justification::centredRight, false);
    }

    g.setColour (LABEL);
    g.drawText ("LEARN BAND", juce::Rectangle<float> (bandLeft + 6.0f, plot.getY() + plot.getHeight() - 22.0f, 120.0f, 18.0f),
                juce::Justification::centredLeft, false);

    // Nothing lives above half the sample rate.
    const auto nyquistX = xForHz ((float) (0.5 * sampleRate));
    // Drawn last, so the shade also dims the grid and band beyond that point. At 44100 Hz it
    // starts at 22050 Hz, if the plot reaches that far.
    if (nyquistX < plot.getRight())
    {
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRect (plot.withLeft (nyquistX));
    }
}

void SpectrumScreen::paintSpectrum (juce::Graphics& g, juce::Rectangle<float> plot)
{
    juce::Path line;
    const auto nyquist = (float) (0.5 * sampleRate);
    int drawn = 0;
    for (int band = 0; band < DisplaySpectrum::NUM_BANDS; ++band)
    {
        const auto hz = DisplaySpectrum::bandCentreHz (band);
        // Stopping at the first band at or above Nyquist relies on the band centres rising with
        // their index.
        if (hz >= nyquist)
            break;
        const juce::Point<float> point (xForHz (hz), yForDb (spectrum.levelDb[band]));
        if (drawn++ == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }
    // A single point makes no line, and the fill below needs two.
    if (drawn < 2)
        return;

    // The fill is a copy because it gets closed along the plot's floor; stroking that shape would
    // outline the sides and bottom as well. It drops from the last point drawn, runs back to band
    // 0, where the line began, and closes.
    auto fill = line;
    fill.lineTo (line.getCurrentPosition().withY (plot.getBottom()));
    fill.lineTo ({ xForHz (DisplaySpectrum::bandCentreHz (0)), plot.getBottom() });
    fill.closeSubPath();
    g.setColour (SPECTRUM_FILL);
    g.fillPath (fill);
    g.setColour (SPECTRUM_LINE);
    g.strokePath (line, juce::PathStrokeType (1.6f));
}

void SpectrumScreen::paintResponse (juce::Graphics& g, juce::Rectangle<float> plot)
{
    // The suppressor's gain, 0 dB on the top line, on the spectrum's dB scale.
    SlotRecords records;
    bool cuts = false;
    for (size_t i = 0; i < 4; ++i)
    {
        // The record's flag is 1 only for a Locked slot, but a gain below 1 in whatever state is
        // enough to have the curve drawn.
        records.slot[i] = { slots[i].state == SlotState::Locked ? 1 : 0, slots[i].freq, slots[i].gain };
        cuts = cuts || slots[i].gain < 1.0f;
    }
    if (! cuts)
        return;

    // The columns where a notch is, plus an even spread: a Q 75 notch is
    // narrower than the spread's step.
    juce::Array<float> xs;
    // Both ends are included, giving 401 columns; on an 800-pixel plot they are 2 pixels apart.
    for (int i = 0; i <= RESPONSE_POINTS; ++i)
        xs.add (plot.getX() + plot.getWidth() * (float) i / (float) RESPONSE_POINTS);
    // The offsets are fractions of the slot's frequency: at 4000 Hz they add 3984, 3994, 4000,
    // 4006 and 4016 Hz. The zero offset puts a point on the centre itself, so the dip's depth
    // doesn't depend on where the even columns fall.
    for (const auto& slot : slots)
        if (slot.gain < 1.0f)
            for (float offset : { -0.004f, -0.0015f, 0.0f, 0.0015f, 0.004f })
                xs.add (xForHz (slot.freq * (1.0f + offset)));
    // The notch columns were appended after the even ones; unsorted, the path would run back
    // across the plot to reach them.
    std::sort (xs.begin(), xs.end());

    juce::Path line;
    for (const auto x : xs)
    {
        // Each column is turned back into a frequency, and its response is placed relative to
        // TOP_DB, so a 12 dB cut meets the -12 grid line.
        const juce::Point<float> point (x, yForDb (TOP_DB + suppressorResponseDb (records, post, sampleRate, hzForX (x))));
        if (x == xs.getFirst())
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }
    g.setColour (RESPONSE);
    g.strokePath (line, juce::PathStrokeType (2.2f));
}
