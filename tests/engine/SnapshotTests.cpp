// Values that cross threads together arrive together: the analyzer's four
// candidates, a restored state's slots and the slots a save writes. Run
// under ThreadSanitizer too (OZO_TSAN=1).
#include "EngineFixture.h"

#include <chrono>
#include <thread>

using namespace ozo::test;

TEST (Snapshot, ReaderNeverMixesTwoPublications)
{
    // Every publication holds four copies of one number and that number as
    // its frame; a torn read would show two different numbers.
    SnapshotCell<CandidateFrame> cell;
    std::atomic<bool> stop { false };
    std::thread writer ([&]
    {
        for (std::uint32_t n = 1; ! stop.load (std::memory_order_relaxed); ++n)
        {
            CandidateFrame f;
            for (auto& freq : f.freq)
                freq = (float) (n % 1000000);
            f.frame = n % 1000000;
            cell.publish (f);
        }
    });

    // Reads until 100000 have succeeded or two seconds have passed: with the
    // writer hammering, most attempts meet a publication under way.
    long reads = 0, torn = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    while (reads < 100000 && std::chrono::steady_clock::now() < end)
    {
        CandidateFrame f;
        if (! cell.tryRead (f) || f.frame == 0) // 0: nothing published yet
            continue;
        ++reads;
        for (const float freq : f.freq)
            torn += freq != (float) f.frame ? 1 : 0;
    }
    stop = true;
    writer.join();
    EXPECT_EQ (torn, 0);
    EXPECT_GT (reads, 1000) << "enough whole reads to mean something";
}

TEST (Snapshot, SavedSlotsAreAlwaysOneState)
{
    // States whose four slots share one frequency and one lock, loaded over
    // and over while audio runs; every save must show one of them whole.
    auto p = makeEngine (48000.0, 64);
    const AudioThreadRunning audio (*p, 64);
    std::thread loader ([&]
    {
        for (int n = 0; n < 2000; ++n)
        {
            SlotRecords records;
            for (auto& slot : records.slot)
                slot = { n % 2, 2000.0f + (float) n, 1.0f };
            p->engine.suppressor.restoreSlots (records);
        }
    });

    int mixed = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const auto saved = p->engine.suppressor.slotsToSave();
        for (const auto& slot : saved.slot)
        {
            const int n = (int) (saved.slot[0].freq - 2000.0f);
            mixed += slot.freq != saved.slot[0].freq || (n > 0 && slot.locked != n % 2) ? 1 : 0;
        }
    }
    loader.join();
    EXPECT_EQ (mixed, 0);
}
