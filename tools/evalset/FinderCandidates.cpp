// ozo-finder-candidates FILE...: what the finder's decision weighs in each
// take, for tools/evalset/train_decision.py. For every candidate of every
// file (read as ozo-render --find reads it), one line: the file's name, the
// candidate's frequency in Hz and the features FinderCandidates holds, space
// separated. A file that cannot be read stops it with a message and exit 1.
#include "FindPass.h"

#include <cstdio>

int main (int argc, char** argv)
{
    for (int a = 1; a < argc; ++a)
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[a]));
        std::unique_ptr<AudioFileSource> source;
        FinderResult found;
        FinderCandidates candidates;
        auto r = AudioFileSource::open (file, source);
        if (r.wasOk())
            r = runFindPass (*source, 0.0f, nullptr, found, &candidates);
        if (r.failed())
        {
            std::fprintf (stderr, "ozo-finder-candidates: %s: %s\n", argv[a], r.getErrorMessage().toRawUTF8());
            return 1;
        }
        for (int i = 0; i < candidates.count; ++i)
        {
            std::printf ("%s %.9g", file.getFileName().toRawUTF8(), (double) candidates.freqHz[i]);
            for (const float f : candidates.features[i])
                std::printf (" %.9g", (double) f);
            std::printf ("\n");
        }
    }
    return 0;
}
