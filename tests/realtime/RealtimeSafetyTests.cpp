// The audio thread's rules, checked rather than trusted: after prepare,
// processBlock allocates nothing and takes no lock but the analyzer's wake-up.
//
// This executable replaces the allocation functions and pthread_mutex_lock
// with counting versions; only calls made while a test has switched
// counting on, on the thread doing so, are counted.
#include "common/Configurations.h"
#include "processor/CorvaneProcessor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

// The replacements below call glibc's own entry points directly. Finding the real malloc through
// dlsym could re-enter malloc, because dlsym may allocate.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
// Each of the four starts from a constant, so malloc can read them before main or early in a
// thread's life without running an initialiser.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long frees = 0;
thread_local long locks = 0;

// Counts from construction to destruction. The totals stay readable afterwards, until the next
// scope on the same thread zeroes them. Scopes must not nest: an inner one would reset the outer
// one's totals and switch counting off early.
struct CountingScope
{
    CountingScope()
    {
        allocations = frees = locks = 0;
        counting = true;
    }
    ~CountingScope() { counting = false; }
};
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    if (counting)
        ++allocations;
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc (n, size);
}

// A realloc counts as one allocation whatever it does with the old block; a release inside it does
// not show up in frees.
void* realloc (void* p, size_t size)
{
    if (counting)
        ++allocations;
    return __libc_realloc (p, size);
}

void free (void* p)
{
    // Freeing null does nothing, so it is not counted as a release.
    if (counting && p != nullptr)
        ++frees;
    __libc_free (p);
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Fn = int (*) (pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, the library's. A plain lookup by name
    // could return this function and recurse without end. The pointer is looked up on the first
    // call and kept.
    static Fn real = (Fn) dlsym (RTLD_NEXT, "pthread_mutex_lock");
    if (counting)
        ++locks;
    return real (mutex);
}
}

// Goes through the malloc above, so a new expression is counted once, there. Size 0 is raised to 1
// because malloc (0) may return null, which would be taken here for running out of memory.
void* operator new (size_t size)
{
    if (auto* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (size_t size) { return operator new (size); }
// Memory from the operators above comes from malloc, so these four forms all end in free, where
// the release is counted. The sized forms have no use for the size.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }

namespace
{
using ozo::config::Configuration;

// The benchmarks' configurations, and two more that only matter here: the
// switches at their other positions, and bypass.
const std::vector<Configuration>& configurations()
{
    // Built on the first call and kept, so the returned reference stays valid for the whole run.
    static const std::vector<Configuration> list = []
    {
        auto all = ozo::config::configurations();
        all.push_back ({ "switches at 120 Hz and 8 kHz", { { "HPF_STATE", 0.0f }, { "LPF_STATE", 0.0f }, { "TUBO", 5.0f }, { "EQ_MID", 2.0f } }, true });
        all.push_back ({ "bypass", { { "BYPASS", 1.0f } }, false });
        return all;
    }();
    return list;
}

// Takes the value in the parameter's own units, such as 5.0 for TUBO; setValueNotifyingHost
// expects 0 to 1, hence the conversion.
void set (CorvaneProcessor& p, const char* id, float plain)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (plain));
}
} // namespace

TEST (RealtimeSafety, NoAllocationAndOnlyTheWakeUpLockInProcessBlock)
{
    for (const int channels : { 1, 2 })
        for (const auto& config : configurations())
        {
            CorvaneProcessor p;
            if (channels == 1)
            {
                // The layout has to be in place before prepareToPlay, so that preparation happens
                // for the channel count the blocks will have.
                juce::AudioProcessor::BusesLayout mono;
                mono.inputBuses.add (juce::AudioChannelSet::mono());
                mono.outputBuses.add (juce::AudioChannelSet::mono());
                ASSERT_TRUE (p.setBusesLayout (mono));
            }
            p.prepareToPlay (48000.0, 512);
            for (const auto& s : config.settings)
                set (p, s.id, s.value);
            if (config.fourLockedSlots)
            {
                // Each record holds the locked flag, the frequency and a linear gain: 0.1 is 20 *
                // log10 (0.1) = -20 dB.
                SlotRecords locked;
                for (size_t i = 0; i < 4; ++i)
                    locked.slot[i] = { 1, ozo::config::lockedSlotHz ((int) i), 0.1f };
                p.restoreSlots (locked);
            }
            p.getEngine().learner.learnRequested = true;

            juce::AudioBuffer<float> buffer (channels, 1300);
            juce::MidiBuffer midi;
            // A fixed seed, so a failing block fails again on the next run.
            juce::Random random (3);
            const auto& params = p.getParameters();
            for (int block = 0; block < 40; ++block)
            {
                const int n = block % 2 == 0 ? 512 : 1300; // longer host blocks get cut into chunks
                // The last argument keeps the memory already held: the buffer was created at 1300
                // samples, so neither length needs a new allocation.
                buffer.setSize (channels, n, false, false, true);
                // 0.05 radians per sample is about 382 Hz at 48 kHz. The phase jumps between
                // blocks: block 0 ends at 511 and block 1 starts at 1300.
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i + block * n)) + 0.01f * random.nextFloat());

                // Parameters change every block, as automation does (not on the audio thread's count).
                if (block > 0 && std::string (config.name) != "bypass")
                    params[7 + block % 6]->setValueNotifyingHost (random.nextFloat());

                // The screen's hand edits now and then, a move included (taken on the audio thread's count).
                if (block % 7 == 3)
                {
                    // Block 3, the first to get here, locks slot 3 at 2900 Hz and frees slot 0;
                    // block 10 locks slot 2 at 5000 Hz and frees slot 3.
                    SlotEdits edits;
                    edits.lock ((size_t) (block % 4), 2000.0f + 300.0f * (float) block);
                    edits.free ((size_t) ((block + 1) % 4), 2000.0f);
                    p.editSlots (edits);
                }

                // Rounds up, then adds the extra cut: 512 samples give 1 + 1 = 2, and 1300 give 3
                // + 1 = 4.
                const int chunks = (n + 511) / 512 + 1; // a block starting between two slot steps is cut once more
                // Declared outside the scope so that the checks, whose messages may allocate, run
                // after counting has stopped.
                long allocated, freed, locked;
                {
                    const CountingScope scope;
                    p.processBlock (buffer, midi);
                    allocated = allocations;
                    freed = frees;
                    locked = locks;
                }
                EXPECT_EQ (allocated, 0) << config.name << ", " << channels << " ch, block " << block;
                EXPECT_EQ (freed, 0) << config.name;
                // Bypass is held to no lock at all. Elsewhere the number is only an upper bound,
                // so fewer wake-ups pass too.
                const bool bypassed = std::string (config.name) == "bypass";
                EXPECT_LE (locked, bypassed ? 0 : chunks) << config.name << ": one wake-up per analysed chunk at most";
            }
            p.releaseResources();
        }
}

TEST (RealtimeSafety, DecayIntoSilenceLeavesNoSubnormals)
{
    CorvaneProcessor p;
    p.prepareToPlay (44100.0, 256);
    set (p, "TUBO", 6.0f);
    set (p, "EQ_LOW", 8.0f);
    set (p, "PRE_POST", 1.0f);
    // Four locked slots at 2500, 5000, 7500 and 10000 Hz, so that each slot's filters have
    // something to ring with.
    SlotRecords locked;
    for (size_t i = 0; i < 4; ++i)
        locked.slot[i] = { 1, 2500.0f * (float) (i + 1), 0.1f };
    p.restoreSlots (locked);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        // A single impulse, the first sample of block 0 on both channels, sets the filters
        // ringing; everything after it is silence.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, block == 0 && i == 0 ? 1.0f : 0.0f);
        p.processBlock (buffer, midi);
    }

    // True only for nonzero values below the smallest normal float, about 1.2e-38. Exact zero has
    // a class of its own, so a memory that was flushed passes.
    const auto subnormal = [] (float x) { return std::fpclassify (x) == FP_SUBNORMAL; };
    // A minute of silence: every memory decays toward zero and must flush there.
    for (int block = 0; block < 44100 * 60 / 256; ++block)
    {
        // processBlock writes its output into this same buffer, so without clearing it the last
        // output would come back as input. The loop runs 2646000 / 256 = 10335 blocks, just under
        // a minute.
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_FALSE (subnormal (buffer.getSample (ch, i)));
    }
    // Clean output does not prove clean memories, since a filter can hold a tiny value that never
    // reaches the output. So the state of the slots, tone bands and meters is read directly.
    for (const auto& slot : p.getEngine().suppressor.slots)
        for (int ch = 0; ch < 2; ++ch)
            for (const auto* s : { &slot.preSection[ch], &slot.postSection[ch] })
                EXPECT_FALSE (subnormal (s->s1) || subnormal (s->s2));
    for (int ch = 0; ch < 2; ++ch)
        for (const auto* band : { &p.getEngine().toneStage.fixedBell[ch], &p.getEngine().toneStage.eqLowBand[ch], &p.getEngine().toneStage.eqMidBand[ch], &p.getEngine().toneStage.eqHighBand[ch], &p.getEngine().toneStage.eqHighCompBand[ch] })
            EXPECT_FALSE (subnormal (band->s1) || subnormal (band->s2));
    EXPECT_FALSE (subnormal (p.getEngine().inputMeter.meanSquare) || subnormal (p.getEngine().outputMeter.meanSquare));
}

TEST (RealtimeSafety, TheCountersSeeWhatTheyAreMeantToSee)
{
    // Without this the checks above could pass by counting nothing.
    long allocated, locked;
    {
        const CountingScope scope;
        // Two allocations at least: the vector object itself and its storage for 100 ints.
        auto v = std::make_unique<std::vector<int>> (100);
        std::mutex m;
        m.lock();
        m.unlock();
        // The plain mutex accounts for one lock and signalling the event for at least one more,
        // the same kind of lock a wake-up takes.
        juce::WaitableEvent event;
        event.signal();
        allocated = allocations;
        locked = locks;
    }
    EXPECT_GE (allocated, 2);
    EXPECT_GE (locked, 2);
}
