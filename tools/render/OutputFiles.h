#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// True when the name ends in "." and the extension, in any case. Compared on
// the name's bytes: a Linux file name need not be valid UTF-8, and JUCE's
// character functions step over such a name's bytes unevenly.
bool hasFileExtension (const juce::File& file, const char* extension);

// True when both names lead to the same file: symbolic links, "..", and
// hard links of files that exist are all seen through.
bool isSameFile (const juce::File& a, const juce::File& b);

// A file that is written next to its destination under a hidden temporary
// name and moved into place only by commit(). Until then the destination is
// untouched, and a PendingFile destroyed uncommitted deletes what it wrote,
// so a failed render leaves nothing behind.
class PendingFile
{
public:
    explicit PendingFile (const juce::File& destination);

    // Creates the temporary file. Fails with one line when the destination is
    // a folder or a write-protected file, its folder does not exist, or the
    // folder cannot be written. A symbolic link is written through to its target.
    juce::Result open();

    // The open stream; the WAV writer takes it over with releaseStream().
    juce::OutputStream& stream();
    std::unique_ptr<juce::OutputStream> releaseStream();

    // Closes the stream if it is still held and checks the bytes reached the
    // disk: everything that fails when the disk is full.
    juce::Result finish();
    // Renames the finished temporary file over the destination.
    juce::Result moveIntoPlace();
    // Both, for a file written alone.
    juce::Result commit();

    const juce::File& destination() const { return target; }
    juce::File temporaryFile() const { return temporary.getFile(); }

private:
    juce::File target;  // as named
    juce::File written; // where the bytes go: the target of a symbolic link
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> output;

    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};

// Writes a whole file through a PendingFile: all of it or nothing.
juce::Result writeFileSafely (const juce::File& destination, const juce::MemoryBlock& data);
