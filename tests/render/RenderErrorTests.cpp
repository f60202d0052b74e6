// Every way a render can fail ends the same way: one line on standard error
// that starts with "ozo-render: ", a non-zero exit, and the folder exactly
// as it was (no output, no temporary file, the input untouched).
#include "RenderTestSupport.h"

#include <csignal>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ozo::render_test;

namespace
{
// Every file below the folder, hidden ones too, with its bytes (or, past a
// megabyte, its size).
std::map<juce::String, std::string> snapshot (const juce::File& folder)
{
    // Keyed by path relative to the folder, so comparing two snapshots shows added, removed and
    // renamed entries as well as changed bytes.
    std::map<juce::String, std::string> files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        std::string content;
        const auto& file = entry.getFile();
        // The size is asked first, so a file past 1048576 bytes is never loaded; the
        // three-gigabyte state below is recorded as "size 3221225472".
        if (file.getSize() > (1 << 20))
            content = "size " + std::to_string (file.getSize());
        else if (juce::MemoryBlock data; file.existsAsFile() && file.loadFileAsData (data) && data.getSize() > 0)
            content.assign (static_cast<const char*> (data.getData()), data.getSize());
        // Folders, empty files and files that cannot be read are all stored with an empty string.
        // They still get a key, so a stray empty folder or file makes the snapshots differ.
        files[file.getRelativePathFrom (folder)] = content;
    }
    return files;
}

// Counts line ends, not lines: "a\n" gives 1, but "a" without its line end gives 0. A message that
// is not terminated therefore fails the check for one line.
int countLines (const std::string& text)
{
    return (int) std::count (text.begin(), text.end(), '\n');
}

juce::AudioBuffer<float> shortSignal (int channels)
{
    std::vector<std::vector<float>> data;
    for (int ch = 0; ch < channels; ++ch)
        data.push_back (tonesInNoise (48000.0, 48000, { 440.0 }, 0.2f, 0.05f, 7 + ch));
    return toBuffer (data);
}
// Runs ozo-render with its standard output on outFile and its standard
// error nowhere; signal, unless 0, is sent after waitMs. Returns its exit
// status, or -1 if it had not ended 20 s on (it is then killed).
int runWithOutputOn (const std::vector<std::string>& args, const char* outFile, int signal = 0, int waitMs = 0, rlim_t fileSizeLimit = 0)
{
    // Everything the child needs is made before the fork.
    const std::string exe = OZO_RENDER_EXE;
    std::vector<std::string> all { exe };
    all.insert (all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    const int out = open (outFile, O_WRONLY);
    const int devNull = open ("/dev/null", O_WRONLY);
    const pid_t child = fork();
    if (child == 0)
    {
        if (fileSizeLimit > 0)
        {
            // Writing past the limit fails as on a full disk (the signal it
            // would send is ignored).
            const rlimit limit { fileSizeLimit, fileSizeLimit };
            setrlimit (RLIMIT_FSIZE, &limit);
            std::signal (SIGXFSZ, SIG_IGN);
        }
        dup2 (out, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        execv (exe.c_str(), argv.data());
        _exit (127);
    }
    close (out);
    close (devNull);
    if (child < 0)
        return -2;
    if (signal != 0)
    {
        juce::Thread::sleep (waitMs);
        kill (child, signal);
    }
    int status = 0;
    for (int wait = 0; wait < 400; ++wait)
    {
        if (waitpid (child, &status, WNOHANG) == child)
            return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        juce::Thread::sleep (50);
    }
    kill (child, SIGKILL);
    waitpid (child, &status, 0);
    return -1;
}
} // namespace

TEST (RenderErrors, AStateFromAPipeNobodyWritesToEndsWithCtrlC)
{
    // Opening the pipe waits for a writer; Ctrl+C ends the wait, and the run
    // fails as any other with nothing written.
    ScratchFolder folder;
    ScratchFolder pipes;
    writeWav (folder / "in.wav", shortSignal (1), 48000.0);
    const auto pipe = (pipes / "project.state").getFullPathName().toStdString();
    ASSERT_EQ (mkfifo (pipe.c_str(), 0600), 0);
    const auto status = runWithOutputOn ({ "--state-in", pipe, (folder / "in.wav").getFullPathName().toStdString(),
                                           (folder / "out.wav").getFullPathName().toStdString() },
                                         "/dev/null", SIGINT, 500);
    EXPECT_EQ (status, 1);
    EXPECT_FALSE ((folder / "out.wav").exists());
}

TEST (RenderErrors, AnOutputCutShortAtItsEndIsNotPutInPlace)
{
    // The disk fills while the last samples are written: the header is
    // complete and says how many there are, the file holds fewer.
    ScratchFolder folder;
    writeWav (folder / "in.wav", shortSignal (1), 48000.0);
    const auto in = (folder / "in.wav").getFullPathName().toStdString();
    const auto out = (folder / "out.wav").getFullPathName().toStdString();
    ASSERT_EQ (runWithOutputOn ({ in, out }, "/dev/null"), 0);
    const auto whole = (rlim_t) (folder / "out.wav").getSize();
    ASSERT_TRUE ((folder / "out.wav").deleteFile());
    EXPECT_EQ (runWithOutputOn ({ in, out }, "/dev/null", 0, 0, whole - 10), 1);
    EXPECT_FALSE ((folder / "out.wav").exists());
    EXPECT_EQ (runWithOutputOn ({ in, out }, "/dev/null", 0, 0, whole), 0);
}

TEST (RenderErrors, AReportThatCannotBeWrittenFailsTheRun)
{
    // A script reads the report: on a full disk it is not there, and the
    // exit status says so.
    ScratchFolder folder;
    writeWav (folder / "in.wav", shortSignal (1), 48000.0);
    const auto in = (folder / "in.wav").getFullPathName().toStdString();
    EXPECT_EQ (runWithOutputOn ({ "--find", in }, "/dev/full"), 1);
    EXPECT_EQ (runWithOutputOn ({ "--find", in }, "/dev/null"), 0);
}

TEST (RenderErrors, EachFailureIsOneLineANonZeroExitAndNoOutput)
{
    ScratchFolder folder;
    const auto path = [&folder] (const char* name) { return (folder / name).getFullPathName(); };

    writeWav (folder / "in.wav", shortSignal (2), 48000.0);
    writeWav (folder / "in2.wav", shortSignal (2), 48000.0);
    writeWav (folder / "three.wav", shortSignal (3), 48000.0);
    writeWav (folder / "slow.wav", shortSignal (1), 2000.0);
    (folder / "notes.wav").replaceWithText ("these are not samples\n");
    (folder / "notes.state").replaceWithText ("<Parameters/>\n");

    // A WAV whose samples stop halfway through what its header announces.
    juce::MemoryBlock whole;
    ASSERT_TRUE ((folder / "in.wav").loadFileAsData (whole));
    ASSERT_TRUE ((folder / "cut.wav").replaceWithData (whole.getData(), whole.getSize() / 2));

    // Another name for the input.
    ASSERT_TRUE ((folder / "in.wav").createSymbolicLink (folder / "link.wav", true));

    // A saved state nested far deeper than ours ever is: the XML parser
    // recurses once per level, so it would overflow the stack.
    juce::MemoryOutputStream deep;
    deep.writeInt (0x21324356);
    deep.writeInt (3 * 20000);
    for (int i = 0; i < 20000; ++i)
        deep.write ("<a>", 3);
    deep.writeByte (0);
    ASSERT_TRUE ((folder / "deep.state").replaceWithData (deep.getData(), deep.getDataSize()));

    // Three gigabytes (sparse, so nothing is written): refused by its size alone.
    juce::File huge = folder / "huge.state";
    huge.create();
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) 3 << 30);

    // A preset of ours cut short, and the same preset with another plug-in's class ID.
    ASSERT_EQ (render ({ "--state-out", path ("ours.vstpreset"), "--out-dir", path ("demo") }).status, 0);
    juce::MemoryBlock preset;
    ASSERT_TRUE ((folder / "ours.vstpreset").loadFileAsData (preset));
    ASSERT_TRUE ((folder / "cut.vstpreset").replaceWithData (preset.getData(), preset.getSize() - 30));
    preset[8] = 'B';
    ASSERT_TRUE ((folder / "foreign.vstpreset").replaceWithData (preset.getData(), preset.getSize()));

    // A pipe nothing writes to (its opening would wait for a writer), kept
    // out of the folder the snapshot reads.
    ScratchFolder pipes;
    const auto pipe = (pipes / "take.wav").getFullPathName();
    ASSERT_EQ (mkfifo (pipe.toRawUTF8(), 0600), 0);

    // An RF64 header announcing 2^63 - 1 bytes of 8-bit mono samples, with
    // a hundred of them there: counted on by the latency, the frames
    // overflowed and the run wrote an empty file.
    juce::MemoryOutputStream rf64;
    const auto chunk = [&rf64] (const char* id, juce::uint32 size) { rf64.write (id, 4); rf64.writeInt ((int) size); };
    chunk ("RF64", 0xffffffffu);
    rf64.write ("WAVE", 4);
    chunk ("ds64", 28);
    rf64.writeInt64 (0x7fffffffffffffffLL); // the RIFF size
    rf64.writeInt64 (0x7fffffffffffffffLL); // the data size
    rf64.writeInt64 (0x7fffffffffffffffLL); // the samples
    rf64.writeInt (0);
    chunk ("fmt ", 16);
    rf64.writeShort (1);
    rf64.writeShort (1);
    rf64.writeInt (48000);
    rf64.writeInt (48000);
    rf64.writeShort (1);
    rf64.writeShort (8);
    chunk ("data", 0xffffffffu);
    rf64.writeRepeatedByte ((juce::uint8) 0x80, 100);
    ASSERT_TRUE ((folder / "endless.wav").replaceWithData (rf64.getData(), rf64.getDataSize()));

    // An output the user protected.
    (folder / "kept.wav").replaceWithText ("mine");
    ASSERT_TRUE ((folder / "kept.wav").setReadOnly (true));

    constexpr int file = 1, usage = 2;
    const struct
    {
        const char* name;
        juce::StringArray args;
        const char* mentions; // a word the message must contain
        int status;
    } cases[] = {
        { "missing input", { path ("none.wav"), path ("out.wav") }, "none.wav", file },
        { "not audio", { path ("notes.wav"), path ("out.wav") }, "not a WAV or AIFF", file },
        { "truncated WAV", { path ("cut.wav"), path ("out.wav") }, "truncated", file },
        { "RF64 header past any file", { "--latency-compensate", path ("endless.wav"), path ("out.wav") }, "damaged header", file },
        { "three channels", { path ("three.wav"), path ("out.wav") }, "3 channels", file },
        { "input is a pipe", { pipe, path ("out.wav") }, "is a pipe or a device", file },
        { "input is a device", { "/dev/zero", path ("out.wav") }, "is a pipe or a device", file },
        { "a rate below 8 kHz", { "--set", "TUBO=5", path ("slow.wav"), path ("out.wav") }, "8 to 384 kHz", file },
        { "unknown --set ID", { "--set", "GAIN=3", path ("in.wav"), path ("out.wav") }, "IN_GAIN, OUT_GAIN", usage },
        { "value out of range", { "--set", "DEPTH=-12", path ("in.wav"), path ("out.wav") }, "out of range", usage },
        { "output is the input", { path ("in.wav"), path ("in.wav") }, "never overwrites", file },
        { "output is the input by a link", { path ("in.wav"), path ("link.wav") }, "never overwrites", file },
        { "output not a .wav", { path ("in.wav"), path ("out.flac") }, "must be a .wav", usage },
        { "plot not a .png", { "--plot", path ("p.jpg"), path ("in.wav") }, "must name a .png", usage },
        { "output folder missing", { path ("in.wav"), path ("no-folder/out.wav") }, "does not exist", file },
        { "output under a file", { path ("in.wav"), path ("notes.wav/out.wav") }, "notes.wav", file },
        { "output write-protected", { path ("in.wav"), path ("kept.wav") }, "write-protected", file },
        { "plot folder missing, after the audio was opened", { "--plot", path ("no-folder/p.png"), path ("in.wav"), path ("out.wav") }, "does not exist", file },
        { "state that is not the plug-in's", { "--state-in", path ("notes.state"), path ("in.wav"), path ("out.wav") }, "not a saved state", file },
        { "state nested without end", { "--state-in", path ("deep.state"), path ("in.wav"), path ("out.wav") }, "nest", file },
        { "state of three gigabytes", { "--state-in", path ("huge.state"), path ("in.wav"), path ("out.wav") }, "larger than a saved state", file },
        { "state from an endless device", { "--state-in", "/dev/zero", path ("in.wav"), path ("out.wav") }, "larger than a saved state", file },
        { "state written to a device", { "--state-out", "/dev/null", path ("in.wav"), path ("out.wav") }, "not a regular file", file },
        { "preset cut short", { "--state-in", path ("cut.vstpreset"), path ("in.wav"), path ("out.wav") }, "cut short", file },
        { "preset of another plug-in", { "--state-in", path ("foreign.vstpreset"), path ("in.wav"), path ("out.wav") }, "another plug-in", file },
        { "state is a folder", { "--state-in", folder.dir.getFullPathName(), path ("in.wav"), path ("out.wav") }, "is a folder", file },
        { "learning file truncated", { "--learn-from", path ("cut.wav"), path ("in.wav"), path ("out.wav") }, "truncated", file },
        { "Learn Lock on", { "--learn", "--set", "LEARN_LOCKED=1", path ("in.wav"), path ("out.wav") }, "LEARN_LOCKED", usage },
        { "Learn Lock on, finding", { "--find", "--set", "LEARN_LOCKED=1", path ("in.wav"), path ("out.wav") }, "set LEARN_LOCKED=0 to find", usage },
        { "finding file missing", { "--find-from", path ("none.wav"), path ("in.wav"), path ("out.wav") }, "none.wav", file },
        { "finding file truncated", { "--find-from", path ("cut.wav"), path ("in.wav"), path ("out.wav") }, "truncated", file },
        { "finding file not audio", { "--find-from", path ("notes.wav"), path ("in.wav"), path ("out.wav") }, "not a WAV or AIFF", file },
        { "finding file a pipe", { "--find-from", pipe, path ("in.wav"), path ("out.wav") }, "is a pipe or a device", file },
        { "learning file a pipe", { "--learn-from", pipe, path ("in.wav"), path ("out.wav") }, "is a pipe or a device", file },
        { "output is the finding file", { "--find-from", path ("in2.wav"), path ("in.wav"), path ("in2.wav") }, "never overwrites", file },
        { "--find with --find-from", { "--find", "--find-from", path ("in.wav"), path ("in.wav") }, "exclude each other", usage },
        { "--find with --learn", { "--find", "--learn", path ("in.wav") }, "the slots come from one of them", usage },
        { "--find-from with --learn-from", { "--find-from", path ("in.wav"), "--learn-from", path ("in.wav"), path ("in.wav") }, "--learn-from and --find-from", usage },
        { "--find takes no value", { "--find=yes", path ("in.wav") }, "takes no value", usage },
        { "--find without an INPUT", { "--find", "--out-dir", path ("demo") }, "--find needs an INPUT", usage },
        { "block size zero", { "--block", "0", path ("in.wav"), path ("out.wav") }, "--block", usage },
        { "block size beyond an int", { "--block", "2147483647", path ("in.wav"), path ("out.wav") }, "out of range (1 .. 65536)", usage },
        { "block size not a number", { "--block", "big", path ("in.wav"), path ("out.wav") }, "(1 .. 65536)", usage },
        { "empty INPUT", { "", path ("out.wav") }, "INPUT is an empty name", usage },
        { "empty OUTPUT", { path ("in.wav"), "" }, "OUTPUT is an empty name", usage },
        { "unknown option", { "--loud", path ("in.wav"), path ("out.wav") }, "--loud", usage },
    };

    const auto before = snapshot (folder.dir);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = render (c.args);
        EXPECT_EQ (run.status, c.status);
        EXPECT_EQ (countLines (run.err), 1) << run.err;
        EXPECT_EQ (run.err.rfind ("ozo-render: ", 0), 0u) << run.err;
        EXPECT_NE (run.err.find (c.mentions), std::string::npos) << run.err;
        EXPECT_TRUE (run.out.empty()) << run.out;
        EXPECT_TRUE (snapshot (folder.dir) == before);
    }
}

TEST (RenderErrors, AnEmptyValueAfterTheEqualsSignIsAUsageError)
{
    // "--state-out=" must not take the next argument (here the input) as its
    // value: exit 2, one line, nothing written, the input untouched.
    ScratchFolder folder;
    writeWav (folder / "take.wav", shortSignal (2), 48000.0);
    // The take is the only file in the folder, so an option that swallowed it as an output name
    // would show in the snapshot as changed bytes.
    const auto take = (folder / "take.wav").getFullPathName();
    const auto demo = (folder / "demo").getFullPathName();
    const auto before = snapshot (folder.dir);
    // Options that take a value, those that read a file as well as those that write one.
    for (const char* option : { "--set", "--block", "--learn-from", "--find-from", "--state-in", "--state-out", "--plot", "--out-dir" })
    {
        SCOPED_TRACE (option);
        // Each option is tried alone and after a complete --out-dir. In the second form, a run
        // that merely skipped the empty value could go on and create the demo folder, which the
        // snapshot would show. For --out-dir itself it means a good value followed by an empty
        // one.
        for (const auto& args : { juce::StringArray { juce::String (option) + "=", take },
                                  juce::StringArray { "--out-dir=" + demo, juce::String (option) + "=", take } })
        {
            const auto run = render (args);
            EXPECT_EQ (run.status, 2);
            EXPECT_EQ (countLines (run.err), 1) << run.err;
            // The message has to name the option together with its equals sign, for example
            // "--plot=", so the user sees which value was left empty.
            EXPECT_NE (run.err.find (juce::String (option).toStdString() + "="), std::string::npos) << run.err;
            EXPECT_TRUE (run.out.empty()) << run.out;
            EXPECT_TRUE (snapshot (folder.dir) == before);
        }
    }
}
