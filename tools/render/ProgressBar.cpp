/*
 * Draws a progress bar on one terminal line, rewriting it only when the whole percentage or the
 * label changes.
 */
#include "ProgressBar.h"

namespace
{
constexpr int BAR_WIDTH = 40;
}

// Without samples the stream is dropped, which keeps draw() from dividing by zero.
ProgressBar::ProgressBar (std::ostream* terminal, juce::int64 totalSamples)
    : out (totalSamples > 0 ? terminal : nullptr), total (totalSamples)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::setLabel (const juce::String& text)
{
    label = text;
    // No percentage equals -1, so the new label is drawn at once.
    shownPercent = -1;
    draw();
}

void ProgressBar::advance (juce::int64 samples)
{
    // Capped so the bar cannot pass 100 %.
    done = juce::jmin (total, done + samples);
    draw();
}

void ProgressBar::draw()
{
    if (out == nullptr)
        return;
    const int percent = (int) (100 * done / total);
    if (percent == shownPercent)
        return;
    shownPercent = percent;

    // 56 % gives 40 * 56 / 100 = 22 marks.
    const int filled = BAR_WIDTH * percent / 100;
    *out << "\r[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (".", BAR_WIDTH - filled)
         << "] " << juce::String (percent).paddedLeft (' ', 3) << " %  " << label << "\x1b[K" << std::flush;
}

void ProgressBar::finish()
{
    if (out == nullptr)
        return;
    // Clears the line, so the report that follows starts clean.
    *out << "\r\x1b[K" << std::flush;
    // Makes later calls, the destructor's included, do nothing.
    out = nullptr;
}
