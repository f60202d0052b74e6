// A render with ozo-render is the plug-in's processor, nothing more: the file
// it writes equals the same samples run through CorvaneProcessor directly,
// to the last bit the 24-bit file keeps.
#include "RenderTestSupport.h"

using namespace ozo::render_test;

namespace
{
// Both sides of the comparison read the same Case: processDirectly() turns its fields into calls
// on the processor, and the test turns them into command-line arguments. A field added here has to
// reach both, or the two renders no longer describe the same job.
struct Case
{
    const char* name;
    const char* inputName; // its extension picks the format
    int channels;
    double sampleRate;
    int blockSize;
    bool compensate;
    // Applied in the order listed; an empty list leaves the processor at its defaults.
    std::vector<std::pair<const char*, float>> settings; // ID, plain value
};

// The length is not a whole number of blocks: at 48 kHz it is 62400 samples, or 121 blocks of 512
// and a last one of 448, so the short final block is compared too.
juce::AudioBuffer<float> testSignal (int channels, double rate)
{
    const auto length = (size_t) (1.3 * rate);
    std::vector<std::vector<float>> data;
    // The lower tone differs by channel, 220 Hz in the first and 440 Hz in the second, so swapped
    // or merged channels cannot compare equal.
    for (int ch = 0; ch < channels; ++ch)
        data.push_back (tonesInNoise (rate, length, { 220.0 * (ch + 1), 3500.0 }, 0.2f, 0.15f, 11 + ch));
    return toBuffer (data);
}

// The reference: the processor as a test drives it, block by block.
juce::AudioBuffer<float> processDirectly (const juce::AudioBuffer<float>& input, const Case& c)
{
    CorvaneProcessor processor;
    // A stereo case keeps the layout the processor is built with. The mono layout has to be in
    // place before prepareToPlay().
    if (c.channels == 1)
    {
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add (juce::AudioChannelSet::mono());
        mono.outputBuses.add (juce::AudioChannelSet::mono());
        EXPECT_TRUE (processor.setBusesLayout (mono));
    }
    for (const auto& [id, value] : c.settings)
    {
        // The ID must be one the processor has, since getParameter() gives null for an unknown
        // one.
        auto* param = processor.getParameterState().getParameter (id);
        // setValueNotifyingHost() takes the normalised 0 to 1 value, so the plain value is
        // converted through the parameter's own range first.
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
    processor.prepareToPlay (c.sampleRate, c.blockSize);

    // Read after the settings and prepareToPlay(), so it is the latency of this configuration.
    // Without compensation it is 0, and both the padding and the offset below vanish.
    const int latency = c.compensate ? processor.getLatencySamples() : 0;
    const int length = input.getNumSamples();
    // The extra samples push the delayed tail out of the processor. With 1000 input samples and a
    // latency of 60, 1060 are processed and samples 60 to 1059 are returned.
    juce::AudioBuffer<float> padded (c.channels, length + latency);
    // A new AudioBuffer is not zeroed, and the copy below does not reach the padding.
    padded.clear();
    for (int ch = 0; ch < c.channels; ++ch)
        padded.copyFrom (ch, 0, input, ch, 0, length);

    juce::MidiBuffer midi;
    for (int start = 0; start < padded.getNumSamples(); start += c.blockSize)
    {
        const int n = juce::jmin (c.blockSize, padded.getNumSamples() - start);
        // This block refers to the memory of padded instead of copying it, so processBlock() works
        // in place and padded holds the output once the loop ends.
        juce::AudioBuffer<float> block (padded.getArrayOfWritePointers(), c.channels, start, n);
        processor.processBlock (block, midi);
    }

    juce::AudioBuffer<float> out (c.channels, length);
    for (int ch = 0; ch < c.channels; ++ch)
        out.copyFrom (ch, 0, padded, ch, latency, length);
    return out;
}
} // namespace

TEST (RenderMatchesProcessor, WrittenFileEqualsDirectProcessingWithinOneLsb)
{
    // Choice parameters are given by index: in the last case PRE_POST 1 is Post, HPF_STATE 0 is
    // 120 Hz and LPF_STATE 0 is 8 kHz.
    const Case cases[] = {
        { "mono 44.1 kHz", "in.wav", 1, 44100.0, 512, false, {} },
        { "stereo 48 kHz", "in.wav", 2, 48000.0, 512, false, {} },
        { "stereo AIFF", "in.aiff", 2, 48000.0, 512, false, {} },
        { "stereo, odd host block", "in.wav", 2, 48000.0, 333, false, {} },
        { "mono 96 kHz, latency compensated", "in.wav", 1, 96000.0, 1024, true, {} },
        { "stereo, latency compensated, short blocks", "in.wav", 2, 44100.0, 64, true, {} },
        { "stereo, the whole chain in use", "in.wav", 2, 48000.0, 512, false,
          { { "OUT_GAIN", -6.0f }, { "IN_GAIN", 3.0f }, { "EQ_LOW", 4.0f }, { "EQ_HIGH", -3.0f }, { "TUBO", 6.0f },
            { "PRE_POST", 1.0f }, { "HPF_STATE", 0.0f }, { "LPF_STATE", 0.0f }, { "DEPTH", -5.0f } } },
    };

    // One step of a 24-bit file, plus the float rounding of reading it back.
    const float lsb = 1.0f / 8388608.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScratchFolder folder;
        const auto inFile = folder / c.inputName;
        const auto outFile = folder / "out.wav";
        writeAudio (inFile, testSignal (c.channels, c.sampleRate), c.sampleRate);

        // The samples the renderer sees are the ones in the file.
        const auto input = readAudio (inFile);
        const auto expected = processDirectly (input, c);

        juce::StringArray args { "--block", juce::String (c.blockSize) };
        if (c.compensate)
            args.add ("--latency-compensate");
        for (const auto& [id, value] : c.settings)
            args.addArray ({ "--set", juce::String (id) + "=" + juce::String (value) });
        args.addArray ({ inFile.getFullPathName(), outFile.getFullPathName() });

        const auto run = render (args);
        ASSERT_EQ (run.status, 0) << run.err;

        double rate = 0.0;
        const auto written = readAudio (outFile, &rate);
        EXPECT_EQ (rate, c.sampleRate);
        ASSERT_EQ (written.getNumChannels(), c.channels);
        // The length must match with compensation as well: the samples dropped at the start are
        // made up at the end.
        ASSERT_EQ (written.getNumSamples(), input.getNumSamples());

        float worst = 0.0f;
        double outputPower = 0.0;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                worst = std::max (worst, std::abs (written.getSample (ch, i) - expected.getSample (ch, i)));
                outputPower += (double) expected.getSample (ch, i) * expected.getSample (ch, i);
            }
        EXPECT_LE (worst, 1.0001f * lsb);
        EXPECT_GT (outputPower, 0.0); // the comparison is not between two silences
    }
}

TEST (RenderMatchesProcessor, LatencyCompensationLinesTheOutputUpWithTheInput)
{
    // With the EQ in use the signal runs through the oversampler and is
    // really delayed (59.5 samples). Cross-correlating noise in and out finds
    // that delay without compensation and next to none with it.
    const double rate = 48000.0;
    ScratchFolder folder;
    // Noise without tones, because a steady tone would correlate equally well at every lag one
    // period apart.
    const auto noise = tonesInNoise (rate, 24000, {}, 0.0f, 0.3f, 5);
    writeWav (folder / "noise.wav", toBuffer ({ noise }), rate);
    const auto input = channel (readAudio (folder / "noise.wav"), 0);

    for (const bool compensate : { false, true })
    {
        juce::StringArray args { "--set", "EQ_MID=0.5" };
        if (compensate)
            args.add ("--latency-compensate");
        args.addArray ({ (folder / "noise.wav").getFullPathName(), (folder / "out.wav").getFullPathName() });
        const auto run = render (args);
        ASSERT_EQ (run.status, 0) << run.err;

        const auto out = channel (readAudio (folder / "out.wav"), 0);
        ASSERT_EQ (out.size(), input.size());
        int bestLag = 0;
        double best = 0.0;
        // A positive lag means the output comes later than the input.
        for (int lag = -10; lag <= 80; ++lag)
        {
            double sum = 0.0;
            // The margin of 100 at both ends keeps i + lag inside the output for every lag tried,
            // and gives each lag the same number of products, so the sums can be compared
            // directly.
            for (size_t i = 100; i + 100 < input.size(); ++i)
                sum += (double) input[i] * out[(size_t) ((int) i + lag)];
            if (sum > best)
            {
                best = sum;
                bestLag = lag;
            }
        }
        // A delay of 59.5 samples lies between two whole lags, so either neighbour may win. Taking
        // off 60 whole samples leaves half a sample of lead, hence 0 or -1.
        if (compensate)
            EXPECT_TRUE (bestLag == 0 || bestLag == -1) << bestLag;
        else
            EXPECT_TRUE (bestLag == 59 || bestLag == 60) << bestLag;
    }
}
