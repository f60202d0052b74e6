// Where the rendered file goes: a symbolic link is written through to its
// target (the link stays a link), a file that is replaced keeps its
// permissions, and a render stopped by a signal leaves nothing behind.
#include "RenderTestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>

using namespace ozo::render_test;
namespace fs = std::filesystem;

namespace
{
fs::path pathOf (const juce::File& file)
{
    return fs::path (file.getFullPathName().toStdString());
}

juce::StringArray hiddenFiles (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    return names;
}
} // namespace

TEST (RenderOutputFiles, ALinkedOutputIsWrittenThroughToItsTarget)
{
    ScratchFolder folder;
    writeWav (folder / "in.wav", toBuffer ({ tonesInNoise (48000.0, 4800, { 440.0 }, 0.2f, 0.05f, 3) }), 48000.0);
    (folder / "renders").createDirectory();

    // One link to a file there already (its permissions are the user's), one to a file not there yet.
    (folder / "renders/old.wav").replaceWithText ("an older render");
    fs::permissions (pathOf (folder / "renders/old.wav"), fs::perms (0640));
    fs::create_symlink ("renders/old.wav", pathOf (folder / "old-link.wav"));
    fs::create_symlink (pathOf (folder / "renders/new.wav"), pathOf (folder / "new-link.wav"));

    for (const char* link : { "old-link.wav", "new-link.wav" })
    {
        SCOPED_TRACE (link);
        const auto run = render ({ (folder / "in.wav").getFullPathName(), (folder / link).getFullPathName() });
        ASSERT_EQ (run.status, 0) << run.err;
        EXPECT_TRUE (fs::is_symlink (pathOf (folder / link)));
        EXPECT_EQ (readAudio (folder / link).getNumSamples(), 4800);
    }
    EXPECT_EQ (readAudio (folder / "renders/old.wav").getNumSamples(), 4800);
    EXPECT_EQ (fs::status (pathOf (folder / "renders/old.wav")).permissions(), fs::perms (0640));
    EXPECT_TRUE ((folder / "renders/new.wav").existsAsFile());
    EXPECT_TRUE (hiddenFiles (folder / "renders").isEmpty()) << hiddenFiles (folder / "renders").joinIntoString (" ");
}

TEST (RenderOutputFiles, ARenderStoppedBySignalLeavesNoFileBehind)
{
    ScratchFolder folder;
    // Long enough, at a small block size, that the render is still running when the signal comes.
    writeWav (folder / "long.wav", toBuffer ({ tonesInNoise (48000.0, 48000 * 60, { 440.0 }, 0.2f, 0.05f, 4) }), 48000.0);

    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signal));
        const std::string exe = OZO_RENDER_EXE;
        const auto arg = [&folder] (const char* name) { return (folder / name).getFullPathName().toStdString(); };
        const std::string args[] = { exe, "--block", "8", "--plot", arg ("p.png"), "--state-out", arg ("s.state"), arg ("long.wav"), arg ("out.wav") };

        // Everything the child needs is made before the fork: between fork and
        // exec it only makes calls that are safe in a threaded process.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);
        const int devNull = open ("/dev/null", O_WRONLY);

        const pid_t child = fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
            execv (exe.c_str(), argv.data());
            _exit (127);
        }
        close (devNull);

        // The three temporary files are made before the first block is rendered.
        for (int wait = 0; wait < 600 && hiddenFiles (folder.dir).size() < 3; ++wait)
            juce::Thread::sleep (50);
        EXPECT_EQ (hiddenFiles (folder.dir).size(), 3);
        kill (child, signal);

        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << WTERMSIG (status);
        EXPECT_EQ (WEXITSTATUS (status), 1);
        EXPECT_TRUE (hiddenFiles (folder.dir).isEmpty()) << hiddenFiles (folder.dir).joinIntoString (" ");
        for (const char* output : { "out.wav", "p.png", "s.state" })
            EXPECT_FALSE ((folder / output).exists()) << output;
    }
}

TEST (RenderOutputFiles, NamesThatAreNotUtf8AreTakenAsTheyAre)
{
    // A Linux file name is bytes: these are not UTF-8 (a lone 0xff, a lead
    // byte with no continuation), as the command line hands them over.
    ScratchFolder folder;
    writeWav (folder / "in.wav", toBuffer ({ tonesInNoise (48000.0, 4800, { 440.0 }, 0.2f, 0.05f, 3) }), 48000.0);
    const auto bytesName = [&folder] (const char* name) { return folder.dir.getFullPathName() + "/" + juce::String::fromUTF8 (name); };

    const auto run = render ({ "--plot", bytesName ("plot\xe9x.png"), bytesName ("in.wav"), bytesName ("out\xff.wav") });
    ASSERT_EQ (run.status, 0) << run.err;

    const auto exists = [&folder] (const char* name) { return fs::is_regular_file (pathOf (folder.dir) / name); };
    EXPECT_TRUE (exists ("out\xff.wav"));
    EXPECT_TRUE (exists ("plot\xe9x.png"));
    EXPECT_NE (run.out.find ("out\xff.wav"), std::string::npos) << run.out;

    // Refused for its extension alone, and named byte for byte.
    const auto refused = render ({ bytesName ("in.wav"), bytesName ("out\xff.flac") });
    EXPECT_EQ (refused.status, 2);
    EXPECT_NE (refused.err.find ("out\xff.flac"), std::string::npos) << refused.err;
}
