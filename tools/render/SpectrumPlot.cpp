/*
 * Draws a spectrum comparison as a 1200 by 640 image and encodes images as PNG. drawSpectrumPlot
 * builds one Axes from the sample rate and the loudest level, and each helper takes it, so curves,
 * grid, markers and labels share one mapping from Hz and dB to pixels. The painting order matters:
 * panel, grid, then curves and markers inside a clip, and the legend last, on top. Levels are read
 * as one dB value per bin, with bin 0 at 0 Hz and neighbours binHz apart.
 */
#include "SpectrumPlot.h"

#include <BinaryData.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr int WIDTH = 1200;
constexpr int HEIGHT = 640;
constexpr float LOW_HZ = 20.0f;
constexpr float RANGE_DB = 100.0f;

// Colours are written as alpha, red, green, blue; the leading ff makes them opaque.
const juce::Colour BACKGROUND { 0xff17191e };
const juce::Colour PANEL { 0xff20232a };
const juce::Colour GRID { 0xff343842 };
const juce::Colour LABEL { 0xffaab0bc };
const juce::Colour BEFORE { 0xff7f97b2 };
const juce::Colour AFTER { 0xffffa040 };
const juce::Colour NOTCH { 0xffe5484d };
const juce::Colour FOUND { 0xff46c38a };

// Needs 0 < lowHz < highHz, or the logarithms and the division in x() have no usable result.
struct Axes
{
    juce::Rectangle<float> area;
    float lowHz, highHz, topDb;
    juce::Typeface::Ptr typeface;

    juce::Font font (float height) const { return juce::Font (typeface).withHeight (height); }

    // Equal frequency ratios take equal widths. From 20 to 20000 Hz on an area 1090 wide starting
    // at 84, 200 Hz gives t = 1/3 and x of about 447. Nothing is clamped here, so the callers skip
    // frequencies outside the axis themselves.
    float x (float hz) const
    {
        const float t = std::log (hz / lowHz) / std::log (highHz / lowHz);
        return area.getX() + t * area.getWidth();
    }

    // The inverse of x(), used to ask which frequencies a pixel column covers.
    float hzAt (float px) const
    {
        const float t = (px - area.getX()) / area.getWidth();
        return lowHz * std::pow (highHz / lowHz, t);
    }

    // Levels outside the 100 dB range are clamped, so a curve runs along the floor or ceiling
    // instead of leaving the area. With topDb 0, -25 dB sits a quarter of the way down.
    float y (float db) const
    {
        const float t = (topDb - juce::jlimit (topDb - RANGE_DB, topDb, db)) / RANGE_DB;
        return area.getY() + t * area.getHeight();
    }
};

// Gives "50", "1.5k", "2k" and "20k": the one decimal appears only below 10 kHz and off whole
// thousands.
juce::String hzLabel (float hz)
{
    return hz >= 1000.0f ? juce::String (hz / 1000.0f, hz >= 10000.0f || std::fmod (hz, 1000.0f) == 0.0f ? 0 : 1) + "k"
                         : juce::String (juce::roundToInt (hz));
}

// One point per pixel column: the loudest bin inside the column, so a
// narrow peak shows at its height, or the level at the column's centre
// frequency where the bins are wider than a pixel.
juce::Path spectrumPath (const std::vector<float>& levelsDb, double binHz, const Axes& axes)
{
    juce::Path path;
    const int left = (int) axes.area.getX();
    const int right = (int) axes.area.getRight();
    for (int px = left; px <= right; ++px)
    {
        // The column reaches half a pixel to either side, so neighbouring columns leave no bin out
        // between them. On a 20 to 20000 Hz axis a column spans about 0.63 % of its frequency:
        // with 5 Hz bins, each column above roughly 790 Hz holds at least one bin. binHz must be
        // above zero.
        const double fromBin = axes.hzAt ((float) px - 0.5f) / binHz;
        const double toBin = axes.hzAt ((float) px + 0.5f) / binHz;
        const int first = (int) std::ceil (fromBin);
        // Capped at the last bin, as the right edge can reach past the end of the levels. A column
        // wholly beyond it falls through to the interpolation, which then holds the last level.
        const int last = juce::jmin ((int) std::floor (toBin), (int) levelsDb.size() - 1);

        float db;
        if (last >= first)
        {
            db = levelsDb[(size_t) first];
            for (int bin = first + 1; bin <= last; ++bin)
                db = juce::jmax (db, levelsDb[(size_t) bin]);
        }
        else
        {
            const double centre = axes.hzAt ((float) px) / binHz;
            // Stopping at size - 2 keeps below + 1 inside the vector, so at least two levels are
            // required. A centre of 4.25 mixes 0.75 of bin 4 with 0.25 of bin 5.
            const int below = juce::jlimit (0, (int) levelsDb.size() - 2, (int) std::floor (centre));
            const double t = juce::jlimit (0.0, 1.0, centre - below);
            db = (float) ((1.0 - t) * levelsDb[(size_t) below] + t * levelsDb[(size_t) below + 1]);
        }

        const juce::Point<float> p ((float) px, axes.y (db));
        if (px == left)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    return path;
}

void drawGrid (juce::Graphics& g, const Axes& axes)
{
    const auto& a = axes.area;
    g.setFont (axes.font (13.0f));

    // Starts at 10 although the axis starts at 20 Hz, so that 20 to 90 Hz come up as multiples 2
    // to 9; the range check drops 10 Hz itself.
    for (float decade = 10.0f; decade < axes.highHz; decade *= 10.0f)
    {
        for (int m = 1; m <= 9; ++m)
        {
            const float hz = decade * (float) m;
            if (hz < axes.lowHz || hz > axes.highHz)
                continue;
            const float x = axes.x (hz);
            // Only 1, 2 and 5 are labelled. On the full axis they stand 109 pixels or more apart,
            // while 9 and 10 are about 17 apart and a label box is 60 wide.
            const bool major = m == 1 || m == 2 || m == 5;
            g.setColour (major ? GRID.brighter (0.3f) : GRID);
            g.drawVerticalLine ((int) x, a.getY(), a.getBottom());
            if (major)
            {
                g.setColour (LABEL);
                g.drawText (hzLabel (hz), juce::Rectangle<float> (x - 30.0f, a.getBottom() + 6.0f, 60.0f, 16.0f),
                            juce::Justification::centredTop);
            }
        }
    }

    // topOfScale returns a multiple of 10, so the steps land exactly on the floor: eleven lines,
    // both edges included.
    for (float db = axes.topDb; db >= axes.topDb - RANGE_DB; db -= 10.0f)
    {
        const float y = axes.y (db);
        g.setColour (GRID);
        g.drawHorizontalLine ((int) y, a.getX(), a.getRight());
        g.setColour (LABEL);
        g.drawText (juce::String (juce::roundToInt (db)) + " dB", juce::Rectangle<float> (a.getX() - 64.0f, y - 8.0f, 56.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    // Uses the label colour left set by the last pass of the loop above.
    g.drawText ("Hz", juce::Rectangle<float> (a.getRight() - 40.0f, a.getBottom() + 24.0f, 40.0f, 16.0f),
                juce::Justification::centredRight);
}

void drawNotches (juce::Graphics& g, const Axes& axes, const std::vector<float>& notchHz)
{
    const float dashes[] = { 6.0f, 4.0f };
    g.setFont (axes.font (13.0f));
    int row = 0;
    for (const float hz : notchHz)
    {
        // Skipped before row advances, so notches off the axis leave no gap in the label rows.
        if (hz < axes.lowHz || hz > axes.highHz)
            continue;
        const float x = axes.x (hz);
        g.setColour (NOTCH);
        g.drawDashedLine (juce::Line<float> (x, axes.area.getY(), x, axes.area.getBottom()), dashes, 2, 1.5f);
        // Labels step down through four rows, 6, 24, 42 and 60 pixels below the top, then start
        // again, which keeps the labels of close notches apart.
        g.drawText ("notch " + juce::String (juce::roundToInt (hz)) + " Hz",
                    juce::Rectangle<float> (x + 5.0f, axes.area.getY() + 6.0f + 18.0f * (float) (row++ % 4), 130.0f, 16.0f),
                    juce::Justification::centredLeft);
    }
}

// Found resonances stand on the floor of the plot, a triangle each, their
// labels along the bottom: apart from the notches' dashed lines and labels
// along the top.
void drawFound (juce::Graphics& g, const Axes& axes, const std::vector<float>& foundHz)
{
    g.setFont (axes.font (13.0f));
    int row = 0;
    for (const float hz : foundHz)
    {
        if (hz < axes.lowHz || hz > axes.highHz)
            continue;
        const float x = axes.x (hz);
        const float bottom = axes.area.getBottom();
        g.setColour (FOUND);
        g.drawLine (x, bottom - 70.0f, x, bottom, 2.0f);
        juce::Path triangle;
        triangle.addTriangle (x - 7.0f, bottom, x + 7.0f, bottom, x, bottom - 12.0f);
        g.fillPath (triangle);
        // The rows climb from the floor here, 30, 48, 66 and 84 pixels above it, before repeating.
        g.drawText ("found " + juce::String (juce::roundToInt (hz)) + " Hz",
                    juce::Rectangle<float> (x + 6.0f, bottom - 30.0f - 18.0f * (float) (row++ % 4), 130.0f, 16.0f),
                    juce::Justification::centredLeft);
    }
}

void drawLegend (juce::Graphics& g, const Axes& axes, const SpectrumPlotData& data)
{
    std::vector<std::pair<juce::Colour, const char*>> rows { { BEFORE, "before (input)" }, { AFTER, "after (output)" } };
    // The marker rows come as a pair, and only when foundHz has entries; otherwise the notches
    // have just the labels beside their lines.
    if (! data.foundHz.empty())
    {
        rows.push_back ({ NOTCH, "locked by Learn" });
        rows.push_back ({ FOUND, "found by Find" });
    }
    // Placed from the bottom up by row count, so extra rows grow upwards: two rows start 54 pixels
    // above the floor, four rows 98.
    auto row = juce::Rectangle<float> (axes.area.getX() + 14.0f, axes.area.getBottom() - 10.0f - 22.0f * (float) rows.size(), 190.0f, 20.0f);
    g.setFont (axes.font (14.0f));
    for (const auto& [colour, text] : rows)
    {
        g.setColour (colour);
        g.fillRect (row.getX(), row.getCentreY() - 1.5f, 28.0f, 3.0f);
        g.setColour (LABEL);
        g.drawText (text, row.withTrimmedLeft (38.0f), juce::Justification::centredLeft);
        row.translate (0.0f, 22.0f);
    }
}

// A peak of -23.4 dB gives a top of -20. Empty levels leave the starting -200, which the limit
// raises to -60; a peak above 10 dB is flattened by Axes::y.
float topOfScale (const SpectrumPlotData& data)
{
    float top = -200.0f;
    for (const auto* levels : { &data.beforeDb, &data.afterDb })
        for (const float db : *levels)
            top = juce::jmax (top, db);
    // Rounded up to 10 dB, and never above full scale plus a little headroom.
    return juce::jlimit (-60.0f, 10.0f, 10.0f * std::ceil (top / 10.0f));
}
} // namespace

juce::Image drawSpectrumPlot (const SpectrumPlotData& data)
{
    juce::Image image (juce::Image::RGB, WIDTH, HEIGHT, true);
    juce::Graphics g (image);
    g.fillAll (BACKGROUND);

    // The margins hold the text: dB labels on the left, title and caption above, frequency labels
    // below.
    const auto plotArea = juce::Rectangle<float> (84.0f, 70.0f, (float) WIDTH - 110.0f, (float) HEIGHT - 130.0f);
    g.setColour (PANEL);
    g.fillRect (plotArea);

    // The axis stops at half the sample rate: 20000 Hz at 48 kHz, but 16000 Hz at 32 kHz.
    const float highHz = (float) juce::jmin (20000.0, data.sampleRate / 2.0);
    // The pedal's own face, so the picture needs no fonts on the system.
    const Axes axes { plotArea, LOW_HZ, highHz, topOfScale (data),
                      juce::Typeface::createSystemTypefaceFor (BinaryData::OpenSansBold_ttf,
                                                               (size_t) BinaryData::OpenSansBold_ttfSize) };

    g.setColour (juce::Colours::white);
    g.setFont (axes.font (20.0f));
    g.drawText ("OZO Vantrel Guitar - long-term spectrum", juce::Rectangle<float> (84.0f, 14.0f, 900.0f, 26.0f),
                juce::Justification::centredLeft);
    g.setColour (LABEL);
    g.setFont (axes.font (13.0f));
    g.drawText (data.caption, juce::Rectangle<float> (84.0f, 42.0f, (float) WIDTH - 110.0f, 18.0f), juce::Justification::centredLeft);

    drawGrid (g, axes);

    {
        // Keeps strokes and marker labels inside the panel, and lifts the clip again at the end of
        // the block. The after curve is stroked second, so it covers the before curve where they
        // meet.
        const juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (plotArea.toNearestInt());
        g.setColour (BEFORE);
        g.strokePath (spectrumPath (data.beforeDb, data.binHz, axes), juce::PathStrokeType (1.6f));
        g.setColour (AFTER);
        g.strokePath (spectrumPath (data.afterDb, data.binHz, axes), juce::PathStrokeType (1.6f));
        drawNotches (g, axes, data.notchHz);
        drawFound (g, axes, data.foundHz);
    }

    drawLegend (g, axes, data);
    return image;
}

juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat png;
    png.writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}
