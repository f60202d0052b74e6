// Every starting input of the saved-state fuzzer, and every input it ever crashed on,
// loaded the way a host would: no crash, and the audio stays finite.
#include "ProcessorFixture.h"

using namespace ozo::test;

TEST (FuzzFixtures, EverySeedAndPastCrashLoadsSafely)
{
    int files = 0;
    for (const auto* folder : { "corpus", "crashes" })
    {
        const auto dir = juce::File (OZO_FUZZ_DIR).getChildFile (folder);
        for (const auto& file : dir.findChildFiles (juce::File::findFiles, false))
        {
            if (file.getFileName().startsWithChar ('.'))
                continue;
            juce::MemoryBlock blob;
            ASSERT_TRUE (file.loadFileAsData (blob));
            auto p = makeProcessor (48000.0, 64);
            p->setStateInformation (blob.getData(), (int) blob.getSize());
            for (const float y : run (*p, sine (1000.0, 48000.0, 256), 64))
                ASSERT_TRUE (std::isfinite (y)) << file.getFileName();
            juce::MemoryBlock saved;
            p->getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 9u);
            ++files;
        }
    }
    EXPECT_GE (files, 10);
}
