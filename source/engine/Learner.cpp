#include "engine/Learner.h"

// Hops start on multiples of the hop size, also after the ring wraps.
static_assert (AnalysisRingBuffer::CAPACITY % AnalyzerState::HOP_SIZE == 0);

Learner::~Learner()
{
    stop();
}

void Learner::prepare (double sr, bool offline)
{
    sampleRate.store (sr);
    learningActive.exchange (false);
    learnCountdownSamples = 0;

    analyseInline = offline;
    if (analyseInline)
        stop();
    else
        analyzer.startThread (juce::Thread::Priority::normal);
}

void Learner::stop()
{
    // The analyzer sleeps until it is signalled, with no timeout (an idle
    // plug-in's analyzer never wakes): wake it to see that it should exit.
    analyzer.signalThreadShouldExit();
    analysisReady.signal();
    analyzer.stopThread (STOP_TIMEOUT_MS);
    // A stopped analyzer leaves no wake-up behind for the next one.
    analysisReady.reset();
}

void Learner::AnalyzerThread::run()
{
    float hop[AnalyzerState::HOP_SIZE];

    while (! threadShouldExit())
    {
        if (learner.analysisRing.available() < AnalyzerState::HOP_SIZE)
        {
            learner.analysisReady.wait (-1);
            continue;
        }
        learner.analyseHop (hop);
    }
}

void Learner::analyseHop (float (&hop)[AnalyzerState::HOP_SIZE]) noexcept
{
    analyzerState.pushSamples (hop, analysisRing.read (hop, AnalyzerState::HOP_SIZE));
    if (analyzerState.frameReady)
    {
        analyzerState.frameReady = false;
        analyseFrame();
    }
}

void Learner::analyseWaitingHops() noexcept
{
    if (! analyseInline)
        return; // live, the ring has one reader: the analyzer thread
    float hop[AnalyzerState::HOP_SIZE];
    while (analysisRing.available() >= AnalyzerState::HOP_SIZE)
        analyseHop (hop);
}

void Learner::analyseFrame() noexcept
{
    std::atomic<float> published[AnalyzerState::NUM_PUBLISHED];
    analyzerState.analyseFrame (sampleRate.load (std::memory_order_relaxed), published);
    float freqs[4];
    for (size_t i = 0; i < 4; ++i)
        freqs[i] = published[i].load (std::memory_order_relaxed);
    publishCandidates (freqs);
}

void Learner::publishCandidates (const float (&freqs)[4]) noexcept
{
    CandidateFrame frame;
    for (size_t i = 0; i < 4; ++i)
        frame.freq[i] = freqs[i];
    frame.frame = ++framesPublished;
    peakCandidates.publish (frame);
}

void Learner::feed (const float* channel0, int numSamples) noexcept
{
    // The analyzer reads whole hops, so one is ready exactly when the write
    // index crosses a multiple of the hop size: only then is it woken (once
    // a hop at block 512, once in sixteen chunks at block 32). It drains
    // every ready hop before it waits again.
    const int partialHop = analysisRing.writeIndex.load (std::memory_order_relaxed) % AnalyzerState::HOP_SIZE;
    const int written = analysisRing.write (channel0, numSamples, ANALYSIS_FEED_GAIN);
    if (! analyseInline && partialHop + written >= AnalyzerState::HOP_SIZE)
    {
        analyzerWakeUps.fetch_add (1, std::memory_order_relaxed);
        analysisReady.signal();
    }
}

bool Learner::advanceWindow (bool step, bool learnLocked) noexcept
{
    bool opened = false;
    // A click that waited (through bypass, say) while the lock went on is
    // dropped, not run.
    if (learnRequested.load (std::memory_order_relaxed) && learnRequested.exchange (false) && ! learnLocked)
    {
        learningActive.exchange (true);
        learnCountdownSamples = (int) (sampleRate.load (std::memory_order_relaxed) * LEARN_WINDOW_SECONDS);
        opened = true;
    }

    // The window is counted in steps, so it spans the same audio at every
    // block size.
    if (step && learningActive.load())
    {
        learnCountdownSamples -= AnalyzerState::HOP_SIZE;
        if (learnCountdownSamples <= 0)
        {
            learningActive.exchange (false);
            learnCountdownSamples = 0;
        }
    }
    return opened;
}

bool Learner::takeNewFrame (CandidateFrame& frame) noexcept
{
    // Each analysed frame is counted once, however many steps see it.
    CandidateFrame latest;
    if (! peakCandidates.tryRead (latest) || latest.frame == lastTrackedFrame)
        return false;
    lastTrackedFrame = latest.frame;
    frame = latest;
    return true;
}
