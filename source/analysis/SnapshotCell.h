#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <type_traits>

// A small value handed from one writer to any number of readers as a whole,
// without a lock. The writer makes a sequence number odd while it stores the
// words and even again when they are complete; a reader keeps what it loaded
// only if it saw the same even number before and after, so it never mixes
// two publications (the four candidates of one frame, a slot's fields).
//
// The writer never waits. tryRead never waits either, for the audio thread;
// read retries until it gets a whole value, for everyone else.
template <typename T>
class SnapshotCell
{
    static_assert (std::is_trivially_copyable_v<T>, "copied word by word");
    static constexpr std::size_t NUM_WORDS = (sizeof (T) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);

public:
    explicit SnapshotCell (const T& initial = T {}) noexcept { publish (initial); }

    // One writer at a time.
    // No fences: the odd number is an acquiring read-modify-write, so no word
    // is stored before it; each word is a releasing store, so a reader that
    // sees one also sees the odd number. (ThreadSanitizer follows this, it
    // does not follow fences; on x86 it costs what relaxed stores cost.)
    void publish (const T& value) noexcept
    {
        std::uint32_t source[NUM_WORDS] {};
        std::memcpy (source, &value, sizeof (T));
        const auto s = sequence.fetch_add (1, std::memory_order_acq_rel);
        for (std::size_t i = 0; i < NUM_WORDS; ++i)
            words[i].store (source[i], std::memory_order_release);
        sequence.store (s + 2, std::memory_order_release);
    }

    // False, leaving out untouched, while a publication is under way.
    bool tryRead (T& out) const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            return false;
        // Acquiring loads: the second look at the number cannot move before them.
        std::uint32_t loaded[NUM_WORDS];
        for (std::size_t i = 0; i < NUM_WORDS; ++i)
            loaded[i] = words[i].load (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != before)
            return false;
        std::memcpy (&out, loaded, sizeof (T));
        return true;
    }

    T read() const noexcept
    {
        T value {};
        while (! tryRead (value))
            std::this_thread::yield();
        return value;
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint32_t>, NUM_WORDS> words {};
};
