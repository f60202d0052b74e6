/*
 * Delays audio by a whole number of samples through one ring per channel, and lets recent input be
 * read again. Both channels share writePosition, the next slot to fill, so it moves only after the
 * whole block is stored. Until prepare has sized the rings, processing and reading return without
 * touching their outputs.
 */
#include "dsp/LatencyDelay.h"

#include <algorithm>

void LatencyDelay::prepare (int delaySamples, int maxBlockSamples, int historySamples)
{
    delay = std::max (delaySamples, 0);
    const int needed = delay + std::max (maxBlockSamples, 0) + std::max (historySamples, 0) + 1;
    capacity = 1;
    // A power of two lets positions wrap with a mask: a delay of 60, blocks of 512 and a history
    // of 100 need 673 slots and get 1024.
    while (capacity < needed)
        capacity *= 2;

    for (auto& channel : ring)
        channel.assign ((size_t) capacity, 0.0f);
    writePosition = 0;
}

void LatencyDelay::reset() noexcept
{
    for (auto& channel : ring)
        std::fill (channel.begin(), channel.end(), 0.0f);
    writePosition = 0;
}

void LatencyDelay::write (int channel, int position, const float* source, int count) noexcept
{
    float* const data = ring[channel].data();
    // A block crossing the end is split: 100 samples at position 1000 of 1024 go 24 to the end and
    // 76 to the front. count must not exceed capacity.
    const int first = std::min (count, capacity - position);
    std::copy (source, source + first, data + position);
    std::copy (source + first, source + count, data);
}

void LatencyDelay::read (int channel, int position, float* dest, int count) const noexcept
{
    const float* const data = ring[channel].data();
    const int first = std::min (count, capacity - position);
    std::copy (data + position, data + position + first, dest);
    std::copy (data, data + (count - first), dest + first);
}

void LatencyDelay::push (const float* const* data, int numChannels, int numSamples) noexcept
{
    if (capacity == 0 || numSamples <= 0)
        return;
    for (int ch = 0; ch < std::min (numChannels, MAX_CHANNELS); ++ch)
        write (ch, writePosition, data[ch], numSamples);
    writePosition = (writePosition + numSamples) & (capacity - 1);
}

void LatencyDelay::processInto (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    if (capacity == 0 || numSamples <= 0)
        return;
    // All of the block goes in first: with in == out the block is then read
    // back from the ring alone, never from samples already overwritten.
    const int start = writePosition;
    // The mask also wraps negative positions: 10 - 60 in a ring of 1024 becomes 974. Delay plus
    // block fits in the ring, so writing first cannot overwrite the samples about to be read.
    const int readFrom = (start - delay) & (capacity - 1);
    numChannels = std::min (numChannels, MAX_CHANNELS);
    for (int ch = 0; ch < numChannels; ++ch)
        write (ch, start, in[ch], numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        read (ch, readFrom, out[ch], numSamples);
    writePosition = (start + numSamples) & (capacity - 1);
}

void LatencyDelay::process (float* const* data, int numChannels, int numSamples) noexcept
{
    processInto (data, data, numChannels, numSamples);
}

void LatencyDelay::readRecent (int channel, int samplesAgo, float* dest, int count) const noexcept
{
    if (capacity == 0 || count <= 0)
        return;
    // samplesAgo of 100 with a count of 40 copies the samples from 100 back to 61 back.
    read (channel, (writePosition - samplesAgo) & (capacity - 1), dest, count);
}
