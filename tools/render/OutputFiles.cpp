#include "OutputFiles.h"

#include <filesystem>

namespace fs = std::filesystem;

bool isSameFile (const juce::File& a, const juce::File& b)
{
    const fs::path pathA (a.getFullPathName().toStdString());
    const fs::path pathB (b.getFullPathName().toStdString());

    std::error_code error;
    if (fs::exists (pathA, error) && fs::exists (pathB, error))
    {
        const bool same = fs::equivalent (pathA, pathB, error);
        if (! error)
            return same;
    }

    const auto canonicalA = fs::weakly_canonical (pathA, error);
    if (error)
        return a == b;
    const auto canonicalB = fs::weakly_canonical (pathB, error);
    if (error)
        return a == b;
    return canonicalA == canonicalB;
}

PendingFile::PendingFile (const juce::File& destination)
    : target (destination),
      temporary (destination, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result PendingFile::open()
{
    const auto folder = target.getParentDirectory();
    if (target.isDirectory())
        return juce::Result::fail (target.getFullPathName() + " is a folder, not a file name");
    if (! folder.isDirectory())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": the folder "
                                   + folder.getFullPathName() + " does not exist");

    output = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (output->failedToOpen())
    {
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

juce::Result PendingFile::commit()
{
    if (output != nullptr)
    {
        output->flush();
        const auto status = output->getStatus();
        output.reset();
        if (status.failed())
            return juce::Result::fail ("cannot write " + target.getFullPathName() + " (" + status.getErrorMessage() + ")");
    }

    if (! temporary.getFile().existsAsFile())
        return juce::Result::fail ("cannot write " + target.getFullPathName());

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
