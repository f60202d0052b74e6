#pragma once

#include <vector>

// A whole-sample delay for up to two channels. Paths that do not go through
// the oversampler (bypass, delta listening, the skipped tone section) are
// delayed by it so that every output carries the latency the host is told.
//
// The ring keeps more than the delay: the most recent input stays readable for
// a while, so that the oversampled section can be run over what it missed
// before it takes over again.
class LatencyDelay
{
public:
    static constexpr int MAX_CHANNELS = 2;

    // Sizes the ring for blocks of up to maxBlockSamples and historySamples of
    // readable past input; the memory starts silent.
    void prepare (int delaySamples, int maxBlockSamples, int historySamples);
    void reset() noexcept;

    int getDelay() const noexcept { return delay; }

    // Writes the block and replaces it with the input of delay samples before.
    void process (float* const* data, int numChannels, int numSamples) noexcept;
    // The same, the delayed signal into out instead of in place.
    void processInto (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept;
    // Writes the block only.
    void push (const float* const* data, int numChannels, int numSamples) noexcept;

    // Copies count samples of a channel's input, starting samplesAgo samples
    // before the newest written sample's successor (samplesAgo >= count).
    void readRecent (int channel, int samplesAgo, float* dest, int count) const noexcept;

private:
    void write (int channel, int position, const float* source, int count) noexcept;
    void read (int channel, int position, float* dest, int count) const noexcept;

    std::vector<float> ring[MAX_CHANNELS];
    int capacity = 0;
    int writePosition = 0;
    int delay = 0;
};
