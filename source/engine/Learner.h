#pragma once

#include "analysis/AnalysisRingBuffer.h"
#include "analysis/DisplaySpectrum.h"
#include "analysis/FinderFrames.h"
#include "analysis/PeakDetector.h"
#include "analysis/ResonanceFinder.h"
#include "analysis/ResonanceSlot.h"
#include "analysis/SnapshotCell.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// The learning side of the suppressor: the ring that carries the processed
// guitar to the analyzer, the analyzer with its own thread ("AnalyzerThread")
// that publishes the candidates of each frame, and the 3-second learning
// window that a Learn click opens. Learn Lock is enforced here, where a
// request is taken, and nowhere else.
class Learner
{
public:
    static constexpr float ANALYSIS_FEED_GAIN = 1.995262f; // +6 dB
    static constexpr double LEARN_WINDOW_SECONDS = 3.0;
    static constexpr int STOP_TIMEOUT_MS = 4000;
    // Outside a learning window nothing waits for the analyzer's frames, so
    // it is woken once every eight hops (85 ms at 48 kHz): waking it, and its
    // first hop in a cold cache, cost more than a hop's analysis. During a
    // window it is woken every hop, so Learn sees each frame as soon as it
    // is analysed.
    static constexpr int HOPS_PER_WAKE = 8;

    Learner();
    ~Learner();

    // Live, the analyzer thread runs (a running one keeps running); offline
    // (a renderer, a host's bounce) every hop is analysed by the processing
    // thread before the next step reads the candidates, so a file learns the
    // same on every run, under any load: what a live run on an idle machine
    // sees. The learning window is cancelled; a Learn request is kept.
    void prepare (double sampleRate, bool offline);
    // Stops the analyzer thread, waiting at most STOP_TIMEOUT_MS. False when
    // it did not end by then and had to be killed.
    bool stop();
    bool isAnalyzerRunning() const noexcept { return analyzer.isThreadRunning(); }
    juce::String getAnalyzerName() const { return analyzer.getThreadName(); }

    // ---- the audio thread's side
    // Channel 0 of a processed chunk, raised by 6 dB; what does not fit is not analysed.
    void feed (const float* channel0, int numSamples) noexcept;
    // Offline: analyses every hop waiting in the ring.
    void analyseWaitingHops() noexcept;
    // Takes a waiting Learn request (dropped while locked: then it returns
    // false) and, on a step, counts the window down. True when a new learning
    // window opened, so the caller clears the slots.
    bool advanceWindow (bool step, bool learnLocked) noexcept;
    // The next frame not counted yet, oldest first; the first step of a
    // window starts from the newest.
    bool takeNewFrame (CandidateFrame& frame) noexcept;

    // ---- the analyzer's side (and tests')
    void publishCandidates (const float (&freqs)[4]) noexcept;

    // ---- the message thread's side
    std::atomic<bool> learnRequested { false };
    std::atomic<bool> learningActive { false };
    // While a screen shows the spectrum: the analyzer is woken every hop and
    // folds every third frame into the picture it publishes (about 30 a
    // second). Live only; an offline render draws nothing.
    std::atomic<bool> displayWanted { false };
    static constexpr std::uint32_t FRAMES_PER_PICTURE = 3;
    SnapshotCell<DisplaySpectrum> displaySpectrum;
    // What the finder suggests from about the last 20 s of analysed audio
    // (processed and not bypassed), published every 32 of its frames (a third
    // of a second), live and offline. It starts over when the rate changes.
    static constexpr double FINDER_MEMORY_SECONDS = 20.0;
    static constexpr std::uint32_t FRAMES_PER_SUGGESTION = 32;
    SnapshotCell<FinderResult> suggestions;

    // ---- open to inspection
    int learnCountdownSamples = 0;
    AnalyzerState analyzerState;
    SnapshotCell<RecentFrames> recentFrames;
    AnalysisRingBuffer analysisRing;
    juce::WaitableEvent analysisReady { false };
    std::atomic<std::uint32_t> analyzerWakeUps { 0 }; // signals the chain has given

private:
    struct AnalyzerThread : juce::Thread
    {
        explicit AnalyzerThread (Learner& l) : juce::Thread ("AnalyzerThread"), learner (l) {}
        void run() override;
        Learner& learner;
    };

    void analyseFrame() noexcept;
    void analyseHop (float (&hop)[AnalyzerState::HOP_SIZE]) noexcept;

    void drawFrame() noexcept;
    void findInFrame() noexcept;
    bool keepFinderRate() noexcept;

    std::atomic<double> sampleRate { 44100.0 };
    std::uint32_t framesPublished = 0; // the analyzer's count
    DisplaySpectrumMaker displayMaker;  // the analyzer's
    double displayRate = 0.0;           // what displayMaker is prepared for
    ResonanceFinder finder;             // the analyzer's; sized once, here
    FinderFrames finderFrames;          // its own frames, from 60 kHz up
    double finderRate = 0.0;            // what finder and finderFrames are set for
    std::uint32_t finderFrameCount = 0; // of its own frames
    RecentFrames handedOver;            // the analyzer's copy of what it published
    std::uint32_t lastTrackedFrame = 0;
    bool windowStartsAtNewest = false;
    std::atomic<bool> analyseInline { false }; // set in prepare, read by the audio and analyzer threads
    AnalyzerThread analyzer { *this }; // last: it stops before anything it reads goes
};
