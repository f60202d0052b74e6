#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

// Lock-free single-producer / single-consumer ring that carries channel 0 of
// every processed chunk from the audio thread to the analyzer thread.
// One entry always stays empty, so a full ring never looks empty. Each side
// publishes its own index only after touching the samples.
struct AnalysisRingBuffer
{
    static constexpr int CAPACITY = 65536;

    std::vector<float> data;
    int capacity = CAPACITY;
    std::atomic<int> readIndex { 0 };
    std::atomic<int> writeIndex { 0 };

    AnalysisRingBuffer() : data ((std::size_t) CAPACITY, 0.0f) {}

    // Audio thread. Writes the leading samples of src that fit, each times
    // gain; what does not fit is dropped. Returns how many were written.
    int write (const float* src, int numSamples, float gain) noexcept
    {
        const int r = readIndex.load();
        const int w = writeIndex.load();
        const int free = w < r ? r - w : capacity - w + r;
        const int count = numSamples < free - 1 ? numSamples : free - 1;
        if (count <= 0)
            return 0;

        const int first = count < capacity - w ? count : capacity - w;
        for (int i = 0; i < first; ++i)
            data[(std::size_t) (w + i)] = src[i] * gain;

        int second = count - first;
        second = second > 0 ? (second < r ? second : r) : 0;
        for (int i = 0; i < second; ++i)
            data[(std::size_t) i] = src[first + i] * gain;

        int newWrite = w + first + second;
        if (newWrite >= capacity)
            newWrite -= capacity;
        writeIndex.store (newWrite);
        return first + second;
    }

    // Either thread: samples waiting to be read.
    int available() const noexcept
    {
        const int r = readIndex.load();
        const int w = writeIndex.load();
        return w >= r ? w - r : capacity - r + w;
    }

    // Analyzer thread. Copies up to maxCount of the oldest samples into dest
    // and frees them. Returns how many were read.
    int read (float* dest, int maxCount) noexcept
    {
        const int r = readIndex.load();
        const int w = writeIndex.load();
        const int avail = w >= r ? w - r : capacity - r + w;
        const int take = avail < maxCount ? avail : maxCount;
        if (take <= 0)
            return 0;

        const int first = take < capacity - r ? take : capacity - r;
        for (int i = 0; i < first; ++i)
            dest[i] = data[(std::size_t) (r + i)];

        int second = take - first;
        second = second < w ? second : w;
        for (int i = 0; i < second; ++i)
            dest[first + i] = data[(std::size_t) i];

        int newRead = r + first + second;
        if (newRead >= capacity)
            newRead -= capacity;
        readIndex.store (newRead);
        return first + second;
    }
};
