#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// What the spectrum picture shows: the long-term levels before and after
// (dB per FFT bin), the frequencies of the locked notches and of what the
// finder found.
struct SpectrumPlotData
{
    std::vector<float> beforeDb;
    std::vector<float> afterDb;
    double binHz = 0.0;
    double sampleRate = 0.0;
    std::vector<float> notchHz;
    std::vector<float> foundHz; // what the finder found, when it ran beside Learn
    juce::String caption; // one line under the title, e.g. the file names
};

// Log-frequency axis from 20 Hz to the top of the band, dB upwards.
juce::Image drawSpectrumPlot (const SpectrumPlotData& data);

juce::MemoryBlock encodePng (const juce::Image& image);
