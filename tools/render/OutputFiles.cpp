/*
 * Puts finished data on disk so that a destination is replaced whole or left alone, and compares
 * file names by suffix and by the file they reach. A PendingFile resolves its name through
 * symbolic links, open() checks the place and creates the temporary file, the caller fills the
 * stream, finish() closes it and moveIntoPlace() renames it. stream() may be used only between a
 * successful open() and the moment the stream is closed or released. Whoever takes the stream with
 * releaseStream() must close it before finish(), which can then no longer flush it.
 */
#include "OutputFiles.h"

#include <cctype>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

bool hasFileExtension (const juce::File& file, const char* extension)
{
    const std::string name = file.getFullPathName().toRawUTF8();
    const std::string wanted = std::string (".") + extension;
    // Refusing a name no longer than the suffix also keeps the unsigned subtraction below from
    // wrapping round.
    if (name.size() <= wanted.size())
        return false;
    // For "/a/take.WAV" and "wav" the last 4 of 11 bytes, from index 7 on, are compared with
    // ".wav". The casts matter because tolower() is undefined for negative char values, which
    // bytes above 127 can be.
    for (size_t i = 0; i < wanted.size(); ++i)
        if (std::tolower ((unsigned char) name[name.size() - wanted.size() + i]) != std::tolower ((unsigned char) wanted[i]))
            return false;
    return true;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const fs::path pathA (a.getFullPathName().toStdString());
    const fs::path pathB (b.getFullPathName().toStdString());

    std::error_code error;
    // equivalent() compares the files themselves rather than their names, which is what sees
    // through hard links, but it needs files that exist.
    if (fs::exists (pathA, error) && fs::exists (pathB, error))
    {
        const bool same = fs::equivalent (pathA, pathB, error);
        if (! error)
            return same;
    }

    // An output usually does not exist yet, so the part of the path that does is resolved and the
    // rest appended: if /b links to /a, then /b/new.wav and /a/new.wav both become /a/new.wav. If
    // that fails, the plain names decide.
    const auto canonicalA = fs::weakly_canonical (pathA, error);
    if (error)
        return a == b;
    const auto canonicalB = fs::weakly_canonical (pathB, error);
    if (error)
        return a == b;
    return canonicalA == canonicalB;
}

namespace
{
// The file a name finally leads to: a symbolic link is written through to
// its target (a chain of them followed to its end), never replaced by a file.
juce::File followLinks (const juce::File& name)
{
    fs::path path (name.getFullPathName().toStdString());
    std::error_code error;
    int hops = 0;
    // The limit of 40 ends the walk when links point at each other in a circle.
    for (; hops < 40 && fs::is_symlink (path, error); ++hops)
    {
        const auto linked = fs::read_symlink (path, error);
        if (error)
            break;
        // A relative target counts from the link's own folder: /a/out.wav pointing to ../b/x.wav
        // gives /a/../b/x.wav, normalised below to /b/x.wav.
        path = linked.is_absolute() ? linked : path.parent_path() / linked;
    }
    // Not a link: the name as given, its bytes untouched.
    return hops == 0 ? name : juce::File (juce::String (path.lexically_normal().string()));
}

constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Write-protected: a regular file with no write permission for anybody
// (root included, whom the system would let write anyway), or none for the
// user running us.
bool isWriteProtected (const juce::File& file, const fs::file_status& status)
{
    if (! fs::is_regular_file (status))
        return false;
    // Mode 0444 has none of the three write bits, so it is refused even where hasWriteAccess()
    // says yes.
    return (status.permissions() & anyWrite) == fs::perms::none || ! file.hasWriteAccess();
}
} // namespace

// The members are initialised in the order the class declares them, and temporary is built from
// written, so written must stay declared before it. The temporary file then lies in the folder of
// the link's target, where a rename can replace that target.
PendingFile::PendingFile (const juce::File& destination)
    : target (destination),
      written (followLinks (destination)),
      temporary (written, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result PendingFile::open()
{
    const auto folder = written.getParentDirectory();
    if (written.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder, not a file name");
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": the folder "
                                   + folder.getFullPathName() + " does not exist");
    // A device, a pipe or a socket would be renamed over (as root, /dev/null
    // replaced by a file), not written to.
    std::error_code error;
    // A destination that does not exist yet passes both tests below, whether status() reports it
    // as an error or as not found.
    const auto status = fs::status (fs::path (written.getFullPathName().toStdString()), error);
    if (! error && fs::exists (status) && ! fs::is_regular_file (status))
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": it is not a regular file");
    if (! error && isWriteProtected (written, status))
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": it is write-protected"
                                   + (written != target ? " (" + written.getFullPathName() + ")" : juce::String()));

    output = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (output->failedToOpen())
    {
        // The reason is copied out before the reset destroys the stream that holds it.
        const auto reason = output->getStatus().getErrorMessage();
        output.reset();
        temporary.deleteTemporaryFile();
        return juce::Result::fail ("cannot write in " + folder.getFullPathName()
                                   + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()));
    }
    return juce::Result::ok();
}

juce::OutputStream& PendingFile::stream()
{
    jassert (output != nullptr);
    return *output;
}

std::unique_ptr<juce::OutputStream> PendingFile::releaseStream()
{
    return std::move (output);
}

juce::Result PendingFile::finish()
{
    if (output != nullptr)
    {
        output->flush();
        // The status is read after flush(), which pushes out the buffered bytes and can fail, and
        // before reset(), which destroys the stream.
        const auto status = output->getStatus();
        output.reset();
        if (status.failed())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + " (" + status.getErrorMessage() + ")");
    }

    // When the stream was released earlier, this is the only check made here.
    if (! temporary.getFile().existsAsFile())
        return juce::Result::fail ("cannot write " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result PendingFile::commit()
{
    if (auto r = finish(); r.failed())
        return r;
    return moveIntoPlace();
}

juce::Result PendingFile::moveIntoPlace()
{
    // A file replaced keeps its permissions.
    std::error_code error;
    // The permissions are copied before the rename, so the new file already has them when it takes
    // the name. With no old file there is nothing to copy.
    const auto old = fs::status (fs::path (written.getFullPathName().toStdString()), error);
    if (! error && fs::is_regular_file (old))
        fs::permissions (fs::path (temporary.getFile().getFullPathName().toStdString()), old.permissions(), error);

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the finished file into place as " + target.getFullPathName());
    return juce::Result::ok();
}

juce::Result writeFileSafely (const juce::File& destination, const juce::MemoryBlock& data)
{
    PendingFile file (destination);
    if (auto r = file.open(); r.failed())
        return r;
    if (! file.stream().write (data.getData(), data.getSize()))
        return juce::Result::fail ("cannot write " + destination.getFullPathName());
    return file.commit();
}
