/*
 * Runs one render from checked options to finished files. runRenderJob() goes in a fixed order:
 * names and inputs are checked, a CorvaneProcessor takes the saved state and the settings, the
 * outputs are opened, an Engine gets its starting slots, the input is rendered, and then state and
 * plot are written. The processor holds the parameters and the state format, while the engine
 * makes the sound, so slots are handed between them explicitly. Findings, notes and levels collect
 * in RenderResult. A failure returns at once, and the Outputs object going out of scope drops the
 * pending files.
 */
#include "RenderJob.h"

#include "AudioFileIO.h"
#include "FindPass.h"
#include "LongTermSpectrum.h"
#include "ProgressBar.h"
#include "RenderLoop.h"
#include "SpectrumPlot.h"
#include "VstPreset.h"

#include "processor/CorvaneProcessor.h"
#include "processor/StateDocument.h"

#include <cmath>
#include <memory>

namespace
{
// A file option with the words that name it in an error message. An option not given is a default
// juce::File, which the checks skip.
struct NamedFile
{
    juce::File file;
    const char* role;
};

// Compares each output with every input and with the outputs before it, so a pair of outputs is
// looked at once. It runs before anything is opened, because an output that is also an input would
// be replaced at the end of the run.
juce::Result checkFileRoles (const RenderOptions& o)
{
    const NamedFile inputs[] = { { o.input, "the input" }, { o.learnFrom, "the --learn-from file" }, { o.findFrom, "the --find-from file" },
                               { o.stateIn, "the --state-in file" } };
    const NamedFile outputs[] = { { o.output, "OUTPUT" }, { o.stateOut, "--state-out" }, { o.plot, "--plot" } };

    for (size_t i = 0; i < std::size (outputs); ++i)
    {
        const auto& out = outputs[i];
        if (out.file == juce::File())
            continue;
        for (const auto& in : inputs)
            if (in.file != juce::File() && isSameFile (out.file, in.file))
                return juce::Result::fail (juce::String (out.role) + " " + out.file.getFullPathName() + " is " + in.role
                                           + "; ozo-render never overwrites what it reads, choose another name");
        for (size_t j = 0; j < i; ++j)
            if (outputs[j].file != juce::File() && isSameFile (out.file, outputs[j].file))
                return juce::Result::fail (juce::String (out.role) + " and " + outputs[j].role + " are the same file "
                                           + out.file.getFullPathName());
    }
    return juce::Result::ok();
}

// Opens a source and holds it to what the engine takes. The --learn-from and --find-from files
// pass the same limits as the input, since they too are run through processing at their own rate.
juce::Result openAudio (const juce::File& file, std::unique_ptr<AudioFileSource>& source)
{
    if (auto r = AudioFileSource::open (file, source); r.failed())
        return r;
    if (source->numChannels() > 2)
        return juce::Result::fail (file.getFullPathName() + " has " + juce::String (source->numChannels())
                                   + " channels; ozo-render takes mono or stereo files");
    if (source->sampleRate() < Engine::MIN_SAMPLE_RATE || source->sampleRate() > Engine::MAX_SAMPLE_RATE)
        return juce::Result::fail (file.getFullPathName() + " is at " + juce::String (source->sampleRate()) + " Hz; the plug-in runs at "
                                   + juce::String (Engine::MIN_SAMPLE_RATE / 1000.0) + " to " + juce::String (Engine::MAX_SAMPLE_RATE / 1000.0) + " kHz");
    return juce::Result::ok();
}

// A saved state is about 2 KB; nothing bigger than this is one, and a device
// or a pipe given as --state-in is read no further.
constexpr size_t MAX_STATE_BYTES = 4 << 20;

// Leaves the bytes of a plain state blob in state, whichever container they came in. With no
// --state-in it succeeds and leaves state empty, which configure() takes as nothing to restore.
juce::Result readSavedState (const juce::File& file, juce::MemoryBlock& state)
{
    if (file == juce::File())
        return juce::Result::ok();
    const auto name = file.getFullPathName();
    if (file.isDirectory())
        return juce::Result::fail (name + " is a folder, not a saved state");
    if (! file.exists())
        return juce::Result::fail ("cannot find " + name);

    // Built once because the limit is tested twice: on the size the system reports, and on the
    // bytes really read.
    const auto tooLarge = juce::Result::fail (name + " is larger than a saved state can be (at most "
                                              + juce::String ((int) (MAX_STATE_BYTES >> 20)) + " MB)");
    if (file.getSize() > (juce::int64) MAX_STATE_BYTES)
        return tooLarge;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return juce::Result::fail ("cannot read " + name + " (" + in.getStatus().getErrorMessage() + ")");

    // Read in pieces until the end, one byte past the limit at most: a file's
    // size above says nothing for /dev/zero or a pipe.
    juce::MemoryOutputStream bytes (state, false);
    char piece[65536];
    // 64 full pieces of 65,536 bytes make exactly 4 MB, which still passes this test, so one more
    // read is made. If it brings even one byte the total is over the limit and the file is
    // refused; if it brings none, a state of exactly 4 MB is accepted.
    while (bytes.getDataSize() <= MAX_STATE_BYTES)
    {
        const int got = in.read (piece, (int) sizeof (piece));
        if (got < 0)
            return juce::Result::fail ("cannot read " + name);
        if (got == 0)
            break;
        bytes.write (piece, (size_t) got);
    }
    bytes.flush();
    if (bytes.getDataSize() > MAX_STATE_BYTES)
        return tooLarge;
    // The stream may have grown the block ahead of its contents, so the block is set to the bytes
    // read; the parsers below take its size as the length of the data.
    state.setSize (bytes.getDataSize());

    // A VST3 preset holds the same blob, as a host stores it.
    if (looksLikeVstPreset (state))
    {
        juce::MemoryBlock blob;
        if (auto r = readVstPreset (state, blob); r.failed())
            return juce::Result::fail (name + " is not a preset of OZO Vantrel Guitar: " + r.getErrorMessage());
        state = blob;
    }

    std::unique_ptr<juce::XmlElement> xml;
    // This parse is only a check. The tree is dropped on return, and configure() later hands the
    // raw bytes to the processor, so a bad file fails here with a message.
    const auto read = readStateDocument (state.getData(), state.getSize(), xml);
    if (read.failed())
        return juce::Result::fail (name + " is not a saved state of OZO Vantrel Guitar: " + read.getErrorMessage());
    if (! xml->hasTagName ("Parameters"))
        return juce::Result::fail (name + " is not a saved state of OZO Vantrel Guitar");
    return juce::Result::ok();
}

// The saved state first, then the --set values on top, as a host restores a
// project and then plays back automation. The plug-in's own parameters and
// state format hold them; the sound is rendered by an engine.
void configure (CorvaneProcessor& project, const juce::MemoryBlock& state, const std::vector<ParameterSetting>& settings)
{
    if (state.getSize() > 0)
        project.setStateInformation (state.getData(), (int) state.getSize());
    applyParameterSettings (project.getParameterState(), settings);
}

// Reads the slots after the render, so they show what learning or a restore left in the engine.
// The gain is converted to dB for the report.
void collectSlots (const Engine& engine, double sampleRate, RenderResult& result)
{
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& slot = engine.suppressor.slots[i];
        result.slots[i] = { slot.getState(), slot.getFreq(), (float) LevelStats::toDb (slot.getGain()) };
        // Learned or found on a take at a higher rate than the input's.
        if (slot.getState() == SlotState::Locked && SlotTracking::notchFrequency (slot.getFreq(), sampleRate) == 0.0f)
            result.notes.add ("slot " + juce::String ((int) i) + " at " + juce::String (slot.getFreq(), 1) + " Hz lies above half the input's rate ("
                              + juce::String (0.5 * sampleRate, 0) + " Hz), so it cuts nothing here");
    }
}

// What the finder found, each in a slot of its own, locked and cutting by
// DEPTH from the first sample.
SlotRecords slotsFor (const FinderResult& found, float depthDb)
{
    SlotRecords records;
    for (int i = 0; i < found.count; ++i)
        records.slot[i] = { 1, found.found[i].freqHz, juce::Decibels::decibelsToGain (depthDb, -1000.0f) };
    return records;
}

// The learning argument stands for any slots newly locked in this run: the caller also sets it
// when the finder was asked for slots and found some.
void addNotes (const EngineSettings& settings, bool learning, RenderResult& result)
{
    if (learning && settings.depthDb >= 0.0f)
        result.notes.add ("DEPTH is 0, so the locked slots do not cut; try --set DEPTH=-10 (a 30 dB cut)");
    if (settings.bypass)
        result.notes.add ("BYPASS is on: the plug-in passes the input through untouched, delayed by its latency");
    if (settings.delta)
        result.notes.add ("DELTA is on: the output is only what the suppressor removes, 9 dB louder");
}

// The files of one run, opened together before any processing, so that a name that cannot be
// written fails at once and not after a long render. A pointer left null means that output was not
// asked for, and the job tests for that before it measures or writes anything for it.
struct Outputs
{
    std::unique_ptr<WavFileSink> audio;
    std::unique_ptr<PendingFile> state, plot;

    juce::Result open (const RenderOptions& o, const AudioFileSource& input)
    {
        if (o.output != juce::File())
            if (auto r = WavFileSink::create (o.output, input.sampleRate(), input.numChannels(), audio); r.failed())
                return r;
        for (auto [file, pending] : { std::pair { o.stateOut, &state }, std::pair { o.plot, &plot } })
        {
            if (file == juce::File())
                continue;
            *pending = std::make_unique<PendingFile> (file);
            if (auto r = (*pending)->open(); r.failed())
                return r;
        }
        return juce::Result::ok();
    }
};
} // namespace

juce::Result runRenderJob (const RenderOptions& options, const std::vector<ParameterSetting>& settings,
                           RenderResult& result, std::ostream* progressTerminal)
{
    if (auto r = checkFileRoles (options); r.failed())
        return r;

    std::unique_ptr<AudioFileSource> input, learnSource, findSource;
    if (auto r = openAudio (options.input, input); r.failed())
        return r;
    if (options.learnFrom != juce::File())
        if (auto r = openAudio (options.learnFrom, learnSource); r.failed())
            return r;
    if (options.findFrom != juce::File())
        if (auto r = openAudio (options.findFrom, findSource); r.failed())
            return r;

    juce::MemoryBlock savedState;
    if (auto r = readSavedState (options.stateIn, savedState); r.failed())
        return r;

    // The processor is used for its parameters and state only. Its values are read once into
    // engineSettings, and the find, learn and render passes all work from that same snapshot.
    auto project = std::make_unique<CorvaneProcessor>();
    configure (*project, savedState, settings);
    const EngineSettings engineSettings = ParameterPointers (project->getParameterState()).read();

    const bool learning = options.learns();
    const bool finding = options.finds();
    if ((learning || finding) && engineSettings.learnLocked)
    {
        // The command asks for what the pedal refuses: a usage error.
        result.usageError = true;
        return juce::Result::fail (juce::String ("Learn Lock is on (LEARN_LOCKED=1), which protects the slots; set LEARN_LOCKED=0 to ")
                                   + (learning ? "learn" : "find"));
    }

    Outputs outputs;
    if (auto r = outputs.open (options, *input); r.failed())
        return r;

    result.inputName = options.input.getFullPathName();
    result.inputDescription = input->describe();

    // The finder looks at the input itself unless it was given a file of its own.
    AudioFileSource* const findOn = findSource != nullptr ? findSource.get()
                                  : options.find || options.findAlongside ? input.get() : nullptr;

    double totalSeconds = input->lengthInSeconds();
    juce::int64 totalSamples = input->lengthInSamples();
    // Every pass counts towards the bar, so an input that is also searched counts twice: a 3 s
    // input gives 6 s of work, which is over the 5 s limit and shows the bar.
    for (auto* extra : { learnSource.get(), findOn })
        if (extra != nullptr)
        {
            totalSeconds += extra->lengthInSeconds();
            totalSamples += extra->lengthInSamples();
        }
    ProgressBar progress (totalSeconds > ProgressBar::MIN_SECONDS ? progressTerminal : nullptr, totalSamples);

    // Shared by the learning pass and the render. Its callbacks are still empty during learning,
    // so the learning audio reaches neither the level statistics nor the output file; they must
    // not be set any earlier.
    RenderPass pass;
    pass.blockSize = options.blockSize;
    pass.progress = &progress;

    // The slots the render starts from: a saved state's, unless Learn
    // replaces them. They are taken at the first chunk.
    auto engine = std::make_unique<Engine>();
    // Skipped when learning or finding, since the slots of the saved state would otherwise mix
    // with the new ones.
    if (project->isSlotRestorePending() && ! learning && ! finding)
        engine->suppressor.restoreSlots (project->pendingSlotRestore());

    if (findOn != nullptr)
    {
        progress.setLabel ("finding in " + findOn->file().getFileName());
        if (auto r = runFindPass (*findOn, engineSettings.inputGainDb, &progress, result.found); r.failed())
            return r;
        result.finding = findOn == input.get() ? juce::String ("over the whole input")
                                               : "over " + options.findFrom.getFullPathName() + " (" + findSource->describe() + ")";
        // Only a find that was asked to set the slots changes the engine. One run alongside leaves
        // the sound as it is, and its result goes to the report and the plot.
        if (finding)
            engine->suppressor.restoreSlots (slotsFor (result.found, engineSettings.depthDb));
    }

    if (learnSource != nullptr)
    {
        // Learning on an engine of its own, from nothing; the slots it locks
        // are handed to the rendering engine whole, as a saved state would
        // hand them to a second instance of the plug-in.
        auto learner = std::make_unique<Engine>();
        prepareForFile (*learner, learnSource->numChannels(), learnSource->sampleRate(), options.blockSize);
        learner->learner.learnRequested.store (true);
        progress.setLabel ("learning on " + options.learnFrom.getFileName());
        if (auto r = runRenderPass (*learner, engineSettings, *learnSource, pass); r.failed())
            return r;
        learner->release();

        // Learning still active after the last sample means the file ended inside the window.
        if (learner->learner.learningActive.load())
            result.notes.add ("the --learn-from file is shorter than the 3 s learning window; learning stopped at its end");

        engine->suppressor.restoreSlots (learner->suppressor.slotsToSave());
        result.learning = "on " + options.learnFrom.getFullPathName() + " (" + learnSource->describe() + ")";
    }
    else if (options.learn)
    {
        result.learning = "on the input, from its start";
    }

    // The engine is prepared for the input's own rate and channels, which may differ from those of
    // the file it learned on. The learn request follows the preparation, as it does for the
    // learner above.
    prepareForFile (*engine, input->numChannels(), input->sampleRate(), options.blockSize);
    if (options.learn)
        engine->learner.learnRequested.store (true);

    std::unique_ptr<LongTermSpectrum> spectrumBefore, spectrumAfter;
    // The spectra cost work on every block, so they exist only when a plot was asked for; the
    // callbacks below test for null.
    if (outputs.plot != nullptr)
    {
        spectrumBefore = std::make_unique<LongTermSpectrum> (input->sampleRate(), input->numChannels());
        spectrumAfter = std::make_unique<LongTermSpectrum> (input->sampleRate(), input->numChannels());
    }

    const int channels = input->numChannels();
    // From here on the pass is set up for the render itself. The callbacks hold references to
    // locals of this function, so pass must not outlive it.
    pass.compensateLatency = options.latencyCompensate;
    pass.onInput = [&] (const juce::AudioBuffer<float>& block, int numSamples)
    {
        result.input.add (block, channels, 0, numSamples);
        if (spectrumBefore != nullptr)
            spectrumBefore->add (block, 0, numSamples);
    };
    pass.onOutput = [&] (const juce::AudioBuffer<float>& block, int start, int numSamples)
    {
        result.output.add (block, channels, start, numSamples);
        if (spectrumAfter != nullptr)
            spectrumAfter->add (block, start, numSamples);
        // A failed write goes back to the pass as its result, so a full disk can end the render
        // early. Without an output file the levels are still measured.
        return outputs.audio != nullptr ? outputs.audio->write (block, start, numSamples) : juce::Result::ok();
    };

    progress.setLabel ("rendering " + options.input.getFileName());
    if (auto r = runRenderPass (*engine, engineSettings, *input, pass); r.failed())
        return r;
    engine->release();
    progress.finish();

    if (options.learn && engine->learner.learningActive.load())
        result.notes.add ("the input is shorter than the 3 s learning window; learning stopped at its end");

    if (result.output.nonFiniteSamples > 0)
        result.notes.add ("the output is broken, not silent: " + juce::String (result.output.nonFiniteSamples)
                          + " of its samples are NaN or infinite");
    // Must come after the render and before the plot, which takes its notch marks from
    // result.slots.
    collectSlots (*engine, input->sampleRate(), result);
    result.sampleRate = input->sampleRate();
    result.latencySamples = engine->getLatencySamples();
    result.latencyCompensated = options.latencyCompensate;
    result.changedParameters = describeChangedParameters (project->getParameterState());
    addNotes (engineSettings, learning || (finding && result.found.count > 0), result);

    if (outputs.state != nullptr)
    {
        // The parameters as configured, the slots as the render left them.
        project->restoreSlots (engine->suppressor.slotsToSave());
        juce::MemoryBlock state;
        project->getStateInformation (state);
        // The name alone chooses the container: out.vstpreset is wrapped as a VST3 preset, any
        // other name gets the bare blob. readSavedState() accepts both.
        if (hasFileExtension (options.stateOut, "vstpreset"))
            state = writeVstPreset (state);
        if (! outputs.state->stream().write (state.getData(), state.getSize()))
            return juce::Result::fail ("cannot write " + options.stateOut.getFullPathName());
    }

    if (outputs.plot != nullptr)
    {
        SpectrumPlotData plot;
        plot.beforeDb = spectrumBefore->levelsDb();
        plot.afterDb = spectrumAfter->levelsDb();
        // One bin width serves both curves, as the two spectra were built with the same rate and
        // channel count.
        plot.binHz = spectrumBefore->binHz();
        plot.sampleRate = input->sampleRate();
        // Slots that are not locked are left out, so the marks show only the notches held at the
        // end.
        for (const auto& slot : result.slots)
            if (slot.state == SlotState::Locked)
                plot.notchHz.push_back (slot.freqHz);
        if (options.findAlongside)
            for (int i = 0; i < result.found.count; ++i)
                plot.foundHz.push_back (result.found.found[i].freqHz);
        // Gives, for example, "riff.wav -> out.wav   (DEPTH -10.0)"; the arrow goes when there is
        // no output file and the brackets when every parameter is at its default.
        plot.caption = options.input.getFileName()
                       + (options.output != juce::File() ? " -> " + options.output.getFileName() : juce::String())
                       + (result.changedParameters.isNotEmpty() ? "   (" + result.changedParameters + ")" : juce::String());
        const auto png = encodePng (drawSpectrumPlot (plot));
        if (! outputs.plot->stream().write (png.getData(), png.getSize()))
            return juce::Result::fail ("cannot write " + options.plot.getFullPathName());
    }

    // Everything is ready: every output on the disk whole, and only then do
    // they take their names (a full disk fails the run before any has).
    if (outputs.audio != nullptr)
        if (auto r = outputs.audio->finish(); r.failed())
            return r;
    for (auto* pending : { outputs.state.get(), outputs.plot.get() })
        if (pending != nullptr)
            if (auto r = pending->finish(); r.failed())
                return r;
    if (outputs.audio != nullptr)
    {
        if (auto r = outputs.audio->moveIntoPlace(); r.failed())
            return r;
        result.written.add (options.output.getFullPathName());
    }
    // Each name is added only after its own move, so if a later move fails, result.written still
    // lists the files already in place. The name is the one the user gave, not the target of a
    // link.
    for (auto* pending : { outputs.state.get(), outputs.plot.get() })
    {
        if (pending == nullptr)
            continue;
        if (auto r = pending->moveIntoPlace(); r.failed())
            return r;
        result.written.add (pending->destination().getFullPathName());
    }
    return juce::Result::ok();
}
