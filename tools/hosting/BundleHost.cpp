/*
 * Hosts a VST3 bundle through JUCE, measures its gain with a sine and wraps saved state for it.
 * Loading runs describe() first and instantiates the first description found; the caller owns the
 * instance and lends it by reference to the parameter lookup and the measurement. Nothing is kept
 * here between calls.
 */
#include "BundleHost.h"

#include <cmath>

namespace BundleHost
{
juce::OwnedArray<juce::PluginDescription> describe (const juce::String& bundlePath)
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile (found, bundlePath);
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundlePath,
                                                 double sampleRate,
                                                 int blockSize,
                                                 juce::String& errorMessage)
{
    auto found = describe (bundlePath);
    if (found.isEmpty())
    {
        errorMessage = "no VST3 class found in " + bundlePath;
        return nullptr;
    }

    juce::VST3PluginFormat format;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, errorMessage);
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // Names are compared after being cut to 64 characters, so a longer one is not found by its
    // full text. Where two parameters share a name, the first listed wins.
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    return nullptr;
}

double sineGainDb (juce::AudioPluginInstance& plugin, double freq, double rate, int block)
{
    // The cast comes before the arithmetic: at 48000 Hz the run is 72000 samples and measuring
    // starts at 48000.
    const int total = (int) rate * 3 / 2;
    const int measureFrom = (int) rate;
    const double twoPi = 2.0 * juce::MathConstants<double>::pi;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double re = 0.0, im = 0.0;
    int measured = 0;
    for (int start = 0; start < total; start += block)
    {
        for (int i = 0; i < block; ++i)
        {
            const float x = 0.25f * (float) std::sin (twoPi * freq * (start + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        plugin.processBlock (buffer, midi);
        for (int i = measureFrom > start ? measureFrom - start : 0; i < block; ++i)
        {
            // Correlating with both cosine and sine makes the result independent of the plug-in's
            // phase shift. An unchanged signal gives re near 0 and im near 0.125 * measured, so
            // the return line takes 2 * 0.125 / 0.25 = 1, which is 0 dB.
            const double phase = twoPi * freq * (start + i) / rate;
            re += buffer.getSample (0, i) * std::cos (phase);
            im += buffer.getSample (0, i) * std::sin (phase);
            ++measured;
        }
    }
    return 20.0 * std::log10 (2.0 * std::sqrt (re * re + im * im) / measured / 0.25);
}

juce::MemoryBlock hostStateFromPluginXml (const juce::String& xmlText)
{
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356); // JUCE's binary XML: magic, size, text, terminator
    // The size counts UTF-8 bytes, not characters, and leaves out the closing zero byte.
    blob.writeInt ((int) xmlText.getNumBytesAsUTF8());
    blob.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    blob.writeByte (0);
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (blob.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    return wrapped;
}

void pumpMessages (int milliseconds)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    // Tested at the end, so even 0 milliseconds dispatches one 5 ms slice.
    do
    {
        mm->runDispatchLoopUntil (5);
    } while (juce::Time::getMillisecondCounter() < end);
}
} // namespace BundleHost
