// ozo-windows-host: loads the Windows build of the plug-in the way a Windows
// DAW does (JUCE's VST3 hosting, the module DLL inside the bundle) and checks
// what the host sees and hears. Run under Wine by scripts/windows.sh:
//
//   ozo-windows-host <module .vst3 DLL> [snapshot folder]
//
// Prints one line per check and "N passed, N failed" last; exits 1 on any failure.
#include "HostChecks.h"
#include "Win32Probes.h"

#include <map>
#include <vector>

using namespace ozo::windows;

namespace
{
// Both tables of thirteen entries, the names in checkParameters and the values in
// checkStateRoundTrip, take their size from this count and are read by host index. A new parameter
// therefore needs a new entry at the same position in each.
constexpr int OUR_PARAMETER_COUNT = 13;

// Returns null after recording the failure with the loader's own error text, so callers just
// return without reporting it again. A successful load adds no check to the tally.
std::unique_ptr<juce::AudioPluginInstance> load (Checks& checks, const juce::String& module, double rate, int block)
{
    juce::String error;
    auto instance = BundleHost::load (module, rate, block, error);
    if (instance == nullptr)
        checks.expect (false, "load an instance", error);
    return instance;
}

// Compares the text fields and the numeric fields separately, because the resource stores the
// version in both forms and one can be changed without the other. If no resource is found, a
// single failure is recorded instead of one for each empty field.
void checkVersionResource (Checks& checks, const juce::String& module)
{
    checks.section ("version resource");
    const auto resource = readVersionResource (juce::File (module));
    if (! checks.expect (resource.found, "the module carries a version resource"))
        return;
    checks.expectEqual (resource.productName, "OZO Vantrel Guitar", "product name");
    checks.expectEqual (resource.fileDescription, "OZO Vantrel Guitar", "file description");
    checks.expectEqual (resource.companyName, "Halvesk", "company name");
    checks.expectEqual (resource.fileVersion, "1.0.0", "file version string");
    checks.expectEqual (resource.productVersion, "1.0.0", "product version string");
    const auto numeric = [] (const int (&parts)[4])
    { return juce::String (parts[0]) + "." + juce::String (parts[1]) + "." + juce::String (parts[2]) + "." + juce::String (parts[3]); };
    checks.expectEqual (numeric (resource.fileVersionParts), "1.0.0.0", "numeric file version");
    checks.expectEqual (numeric (resource.productVersionParts), "1.0.0.0", "numeric product version");
}

// Works from the descriptions alone and loads no instance. The early return also guards found[0],
// which needs at least one entry.
void checkIdentity (Checks& checks, const juce::String& module)
{
    checks.section ("identity");
    auto found = BundleHost::describe (module);
    if (! checks.expect (found.size() == 1, "the factory offers one effect class", juce::String (found.size()) + " found"))
        return;
    const auto& d = *found[0];
    checks.expectEqual (d.name, "OZO Vantrel Guitar", "name");
    checks.expectEqual (d.manufacturerName, "Halvesk", "vendor");
    checks.expectEqual (d.version, "1.0.0", "version");
    checks.expectEqual (d.category, "Fx|EQ|Dynamic", "category");
    checks.expect (! d.isInstrument && d.numInputChannels == 2 && d.numOutputChannels == 2,
                   "a stereo effect, not an instrument",
                   juce::String (d.numInputChannels) + " in, " + juce::String (d.numOutputChannels) + " out");
}

// Reads a fresh instance that has not been prepared or changed, so the HPF text at the end is the
// default. The count is checked first because the code after it indexes the list up to 12.
void checkParameters (Checks& checks, const juce::String& module)
{
    checks.section ("parameters");
    auto plugin = load (checks, module, 48000.0, 512);
    if (plugin == nullptr)
        return;
    const char* const names[OUR_PARAMETER_COUNT] = {
        "Input Gain", "Output Gain", "Depth", "Delta Listen", "Bypass", "Learn Lock", "ZN Routing",
        "Low (140Hz)", "Mid EQ", "High (6kHz)", "HPF", "LPF", "Tubo",
    };
    const auto& params = plugin->getParameters();
    // "Bypass" carries the host's bypass flag, so the wrapper adds no second one.
    if (! checks.expect (params.size() == OUR_PARAMETER_COUNT, "thirteen parameters",
                         juce::String (params.size()) + " parameters"))
        return;
    // Index 4 is the place of "Bypass" in the names table above. The pointers are compared, so a
    // second parameter with the same name would not pass.
    checks.expect (plugin->getBypassParameter() == params[4], "\"Bypass\" is the host's bypass");
    juce::StringArray actual, expected;
    for (int i = 0; i < OUR_PARAMETER_COUNT; ++i)
    {
        actual.add (params[i]->getName (64));
        expected.add (names[i]);
    }
    checks.expectEqual (actual.joinIntoString (", "), expected.joinIntoString (", "), "names in host order");
    auto* hpf = findParameter (*plugin, "HPF");
    checks.expect (hpf != nullptr && hpf->getText (hpf->getValue(), 64) == "50 Hz", "HPF starts at 50 Hz");
}

// Loads a new instance for each rate and block size, so no setting carries over from the run
// before. The delay is fixed in samples, not in time: 60 samples last about 1.36 ms at 44.1 kHz
// but 0.625 ms at 96 kHz.
void checkLatency (Checks& checks, const juce::String& module)
{
    checks.section ("latency");
    // The first pair names its type because a bare inner brace list gives the compiler nothing to
    // deduce the element type from.
    for (const auto& [rate, block] : { std::pair { 44100.0, 512 }, { 48000.0, 256 }, { 96000.0, 1024 } })
    {
        auto plugin = load (checks, module, rate, block);
        if (plugin == nullptr)
            return;
        plugin->prepareToPlay (rate, block);
        // Gives a latency change posted to the message thread the chance to arrive before the
        // value is read.
        BundleHost::pumpMessages();
        checks.expect (plugin->getLatencySamples() == 60,
                       "60 samples at " + juce::String (rate, 0) + " Hz, block " + juce::String (block),
                       "got " + juce::String (plugin->getLatencySamples()));
        plugin->releaseResources();
    }
}

void checkDefaultResponse (Checks& checks, const juce::String& module)
{
    checks.section ("default response");
    for (const double rate : { 44100.0, 48000.0 })
    {
        auto plugin = load (checks, module, rate, 512);
        if (plugin == nullptr)
            return;
        plugin->prepareToPlay (rate, 512);
        const auto rateText = " at " + juce::String (rate, 0) + " Hz";
        checks.expectNear (sineGainDb (*plugin, 3121.0, rate, 512), -1.5, 0.05, "3121 Hz sine, dB" + rateText);
        checks.expectNear (sineGainDb (*plugin, 1000.0, rate, 512), 0.0, 0.15, "1 kHz sine, dB" + rateText);
        plugin->releaseResources();
    }
}

// Plays noise through the plug-in, keeps a copy of what went in, and compares each output sample
// with the input 60 samples before it. The comparison is exact, so even a rounding error in the
// bypass path counts as a difference.
void checkBypass (Checks& checks, const juce::String& module)
{
    checks.section ("bypass");
    constexpr int block = 256;
    auto plugin = load (checks, module, 48000.0, block);
    if (plugin == nullptr)
        return;
    plugin->prepareToPlay (48000.0, block);
    // Tubo fully up: anything but a true bypass would change the noise.
    findParameter (*plugin, "Tubo")->setValueNotifyingHost (1.0f);
    // Set before the first block, since the comparison starts with the third one.
    findParameter (*plugin, "Bypass")->setValueNotifyingHost (1.0f);

    // Bypassed, the output is the input 60 samples (the reported latency) later.
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    std::vector<float> fed[2];
    int differing = 0;
    for (int b = 0; b < 20; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
            {
                // nextFloat gives 0 up to just below 1, so the noise runs from -1 up to just below
                // 1.
                buffer.setSample (ch, i, 2.0f * random.nextFloat() - 1.0f);
                // The copy has to be taken here: processBlock writes its output over the same
                // buffer.
                fed[ch].push_back (buffer.getSample (ch, i));
            }
        plugin->processBlock (buffer, midi);
        if (b < 2)
            continue; // the host wrapper hands the parameter changes over with the first blocks
        // For block 2, sample 0, the index is 2 * 256 + 0 - 60 = 452, which lies in block 1.
        // Skipping the first blocks thus also keeps the index from going below zero. Eighteen
        // blocks of two channels make 9216 comparisons.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block; ++i)
                differing += buffer.getSample (ch, i) != fed[ch][(size_t) (b * block + i - 60)] ? 1 : 0;
    }
    checks.expect (differing == 0, "noise passes bit-exact, 60 samples later, with Bypass on and Tubo at 10",
                   juce::String (differing) + " samples differ");
    plugin->releaseResources();
}

// Sets up one instance, saves it, destroys it, and loads the state into a second one. The
// parameters are compared as "name=text" pairs, so a changed order shows up as well as a lost
// value.
void checkStateRoundTrip (Checks& checks, const juce::String& module)
{
    checks.section ("saved state");
    auto first = load (checks, module, 48000.0, 512);
    if (first == nullptr)
        return;
    first->prepareToPlay (48000.0, 512);
    // A distinct, non-default value for each of our thirteen.
    const float values[OUR_PARAMETER_COUNT] = { 0.81f, 0.23f, 0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 0.655f, 0.1f, 0.9f, 0.0f, 0.5f, 0.37f };
    // This reference belongs to the first instance and must not be used after first.reset() below;
    // the texts are gathered before that.
    const auto& params = first->getParameters();
    for (int i = 0; i < OUR_PARAMETER_COUNT; ++i)
        params[i]->setValueNotifyingHost (values[i]);
    BundleHost::pumpMessages();

    // The expected texts are read back from the plug-in instead of being written out here, so they
    // already reflect any stepping or rounding the parameters apply.
    juce::StringArray saved;
    for (int i = 0; i < OUR_PARAMETER_COUNT; ++i)
        saved.add (params[i]->getName (64) + "=" + params[i]->getText (params[i]->getValue(), 64));

    juce::MemoryBlock state;
    first->getStateInformation (state);
    first->releaseResources();
    // The first instance is gone before the second is loaded, so the two never exist side by side
    // and the memory block carries the settings across.
    first.reset();
    if (! checks.expect (state.getSize() > 0, "the plug-in saves a state", juce::String ((int) state.getSize()) + " bytes"))
        return;

    auto second = load (checks, module, 48000.0, 512);
    if (second == nullptr)
        return;
    second->setStateInformation (state.getData(), (int) state.getSize());
    BundleHost::pumpMessages();
    juce::StringArray restored;
    for (int i = 0; i < OUR_PARAMETER_COUNT; ++i)
    {
        auto* p = second->getParameters()[i];
        restored.add (p->getName (64) + "=" + p->getText (p->getValue(), 64));
    }
    checks.expectEqual (restored.joinIntoString (", "), saved.joinIntoString (", "), "a new instance restores every parameter");
}

// How much of a picture one colour covers, and how many colours it has.
std::pair<double, int> colourSpread (const juce::Image& image)
{
    // Colours are counted by exact ARGB value, so two shades one step apart are two colours.
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    int most = 0;
    for (const auto& [colour, count] : counts)
        most = juce::jmax (most, count);
    // The cast comes before the division, which would otherwise be done in integers and give 0 for
    // most pictures. The image must not be empty, or the pixel count is zero; the caller checks
    // this first.
    return { (double) most / (image.getWidth() * image.getHeight()), (int) counts.size() };
}

// Opens the editor in a real desktop window, lets it paint, then judges a capture of the screen.
// The message pumping must come between showing and capturing, because painting happens in
// response to messages.
void checkEditorWindow (Checks& checks, const juce::String& module, const juce::File& snapshotDir)
{
    checks.section ("editor window");
    auto plugin = load (checks, module, 48000.0, 512);
    if (plugin == nullptr)
        return;
    plugin->prepareToPlay (48000.0, 512);
    // The caller owns the editor. It is declared after the plug-in, so an early return destroys it
    // first, as an editor must not outlive its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (! checks.expect (editor != nullptr, "the plug-in opens its editor"))
        return;

    editor->setTopLeftPosition (40, 40);
    // This creates the native window, so getPeer below has something to return. No title bar is
    // asked for.
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    editor->toFront (false);
    BundleHost::pumpMessages (1500); // the pedal's first paint and a few meter frames

    checks.expect (editor->getWidth() == 650 && editor->getHeight() == 487, "the window opens at 650 x 487",
                   juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()));
    auto* peer = editor->getPeer();
    // Without a peer the picture stays invalid and the next check fails, instead of a null pointer
    // being followed.
    const auto picture = peer != nullptr ? captureWindowClientArea (peer->getNativeHandle()) : juce::Image();
    if (checks.expect (picture.isValid() && picture.getBounds() == editor->getLocalBounds(), "the screen shows the window",
                       juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight())))
    {
        // The pedal is a photographic panel: a blank or unpainted window is
        // one flat colour.
        const auto [dominantShare, colours] = colourSpread (picture);
        // At 650 x 487 there are 316550 pixels, so the commonest colour must cover fewer than
        // 158275 of them.
        checks.expect (dominantShare < 0.5 && colours > 500, "the window shows the painted pedal",
                       juce::String (colours) + " colours, the commonest covers "
                           + juce::String (100.0 * dominantShare, 1) + " %");
        if (snapshotDir != juce::File())
        {
            snapshotDir.createDirectory();
            const auto file = snapshotDir.getChildFile ("windows-editor.png");
            // FileOutputStream writes on at the end of an existing file, so an old snapshot has to
            // go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            const bool written = out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out);
            checks.expect (written, "snapshot written", file.getFullPathName());
        }
    }

    // The window goes first, then the editor, and the processor stops last, while nothing is left
    // to draw from it.
    editor->removeFromDesktop();
    editor.reset();
    plugin->releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the objects that rely on JUCE's message
    // thread.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc < 2)
    {
        std::cerr << "usage: ozo-windows-host <module .vst3 DLL> [snapshot folder]\n";
        // A wrong call exits with 2, which a script can tell from the 1 of failed checks.
        return 2;
    }
    // JUCE 7's Windows host opens the DLL itself, not the bundle folder.
    const juce::String module = juce::String (argv[1]);
    const juce::File snapshotDir = argc > 2 ? juce::File (juce::String (argv[2])) : juce::File();
    std::cout << "Module: " << module << "\n";

    // One tally is shared by the sections. A section that cannot go on returns by itself, and the
    // later ones still run.
    Checks checks;
    checkVersionResource (checks, module);
    checkIdentity (checks, module);
    checkParameters (checks, module);
    checkLatency (checks, module);
    checkDefaultResponse (checks, module);
    checkBypass (checks, module);
    checkStateRoundTrip (checks, module);
    checkEditorWindow (checks, module, snapshotDir);
    return checks.finish();
}
