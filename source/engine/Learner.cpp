#include "engine/Learner.h"

// Hops, and the groups of hops the analyzer is woken for, start on
// multiples of their size, also after the ring wraps.
static_assert (AnalysisRingBuffer::CAPACITY % (Learner::HOPS_PER_WAKE * AnalyzerState::HOP_SIZE) == 0);
// A group's frames all fit in the hand-over, with room to spare.
static_assert (RecentFrames::CAPACITY >= 2 * Learner::HOPS_PER_WAKE);

Learner::Learner()
{
    finder.prepare (AnalyzerState::FRAME_SIZE, AnalyzerState::HOP_SIZE, FINDER_MEMORY_SECONDS);
}

Learner::~Learner()
{
    stop();
}

void Learner::prepare (double sr, bool offline)
{
    sampleRate.store (sr);
    learningActive.exchange (false);
    learnCountdownSamples = 0;

    analyseInline.store (offline, std::memory_order_relaxed);
    if (offline)
        stop();
    else
        analyzer.startThread (juce::Thread::Priority::normal);
}

bool Learner::stop()
{
    // The analyzer sleeps until it is signalled, with no timeout (an idle
    // plug-in's analyzer never wakes): wake it to see that it should exit.
    analyzer.signalThreadShouldExit();
    analysisReady.signal();
    const bool ended = analyzer.stopThread (STOP_TIMEOUT_MS);
    // A stopped analyzer leaves no wake-up behind for the next one.
    analysisReady.reset();
    return ended;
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
    const int count = analysisRing.read (hop, AnalyzerState::HOP_SIZE);
    analyzerState.pushSamples (hop, count);
    if (analyzerState.frameReady)
    {
        analyzerState.frameReady = false;
        analyseFrame();
    }
    // From 60 kHz up the finder reads frames of its own, from the hop
    // brought down to 40 to 60 kHz.
    if (keepFinderRate() && finderFrames.push (hop, count))
    {
        finderFrames.addTo (finder);
        if (++finderFrameCount % FRAMES_PER_SUGGESTION == 0)
            suggestions.publish (finder.find());
    }
}

void Learner::analyseWaitingHops() noexcept
{
    if (! analyseInline.load (std::memory_order_relaxed))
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
    findInFrame();

    if (! analyseInline.load (std::memory_order_relaxed) && displayWanted.load (std::memory_order_relaxed) && framesPublished % FRAMES_PER_PICTURE == 0)
        drawFrame();
}

// The frame's bins are still in the transform's arrays: the picture costs
// one pass over them and a logarithm per band.
void Learner::drawFrame() noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);
    if (rate != displayRate)
    {
        displayRate = rate;
        displayMaker.prepare (rate, AnalyzerState::FRAME_SIZE, (int) FRAMES_PER_PICTURE * AnalyzerState::HOP_SIZE, ANALYSIS_FEED_GAIN);
    }
    displayMaker.addFrame (analyzerState.fft.real(), analyzerState.fft.imag());
    displaySpectrum.publish (displayMaker.current());
}

// Below 60 kHz the frame's magnitudes are still in the analyzer's state:
// the finder's statistics cost one pass over them.
void Learner::findInFrame() noexcept
{
    if (keepFinderRate())
        return;
    const auto [from, to] = AnalyzerState::magnitudeBins (finderRate);
    finder.addFrame (analyzerState.magnitudeDb.data(), analyzerState.cosDelta.data(), analyzerState.sinDelta.data(), from, to);
    if (framesPublished % FRAMES_PER_SUGGESTION == 0)
        suggestions.publish (finder.find());
}

// The finder starts over when the rate changes. Returns whether it reads
// frames of its own (false: the analyzer's).
bool Learner::keepFinderRate() noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);
    if (rate != finderRate)
    {
        finderRate = rate;
        finderFrames.setSampleRate (rate);
        finder.setSampleRate (finderFrames.frameRate());
        finderFrameCount = 0;
    }
    return finderFrames.readsOwnFrames();
}

void Learner::publishCandidates (const float (&freqs)[4]) noexcept
{
    CandidateFrame frame;
    for (size_t i = 0; i < 4; ++i)
        frame.freq[i] = freqs[i];
    frame.frame = ++framesPublished;
    handedOver.add (frame);
    recentFrames.publish (handedOver);
}

void Learner::feed (const float* channel0, int numSamples) noexcept
{
    // The analyzer reads whole hops; it is woken exactly when the write index
    // crosses a multiple of HOPS_PER_WAKE hops (once in eight chunks at block
    // 512, once in 128 at block 32), or of one hop while Learn is listening or
    // a screen shows the spectrum, and drains every ready hop before it waits
    // again.
    const bool prompt = learningActive.load (std::memory_order_relaxed) || displayWanted.load (std::memory_order_relaxed);
    const int samplesPerWake = (prompt ? 1 : HOPS_PER_WAKE) * AnalyzerState::HOP_SIZE;
    const int partialGroup = analysisRing.writeIndex.load (std::memory_order_relaxed) % samplesPerWake;
    const int written = analysisRing.write (channel0, numSamples, ANALYSIS_FEED_GAIN);
    if (! analyseInline.load (std::memory_order_relaxed) && partialGroup + written >= samplesPerWake)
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
        windowStartsAtNewest = true;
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
    RecentFrames recent;
    if (! recentFrames.tryRead (recent))
        return false; // being published right now: the next step takes it

    // A window starts from the newest frame analysed so far: the older ones
    // were heard before the click.
    if (windowStartsAtNewest && recent.newest != lastTrackedFrame)
        lastTrackedFrame = recent.newest - 1;
    windowStartsAtNewest = false;

    // Each frame is counted once, however many steps see it, and in order,
    // however many arrive together. A backlog longer than the hand-over
    // holds (the analyzer held up for a while) resumes at its oldest.
    const std::uint32_t waiting = recent.newest - lastTrackedFrame;
    if (waiting == 0)
        return false;
    lastTrackedFrame = waiting > RecentFrames::CAPACITY ? recent.newest - (RecentFrames::CAPACITY - 1) : lastTrackedFrame + 1;
    frame = recent.frame[lastTrackedFrame % RecentFrames::CAPACITY];
    return true;
}
