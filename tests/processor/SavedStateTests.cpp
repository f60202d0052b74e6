// The saved-state blob: its layout, round trips, and every kind of input a
// host might hand back.
#include "ProcessorFixture.h"

#include "processor/StateDocument.h"

#include <optional>
#include <string>

using namespace ozo::test;

namespace
{
// Builds a blob by hand: four magic bytes, four length bytes, the text and a closing zero, so a
// text of N bytes gives N + 9. The integers go out little-endian, which turns the default magic
// 0x21324356 into the bytes 56 43 32 21. An override changes the length field alone; the text is
// still written whole, so the header can be made to lie about it.
juce::MemoryBlock wrap (const juce::String& xmlText, std::optional<juce::uint32> lengthOverride = {}, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    const auto utf8 = xmlText.toRawUTF8();
    const auto length = (int) std::strlen (utf8);
    out.writeInt (lengthOverride.has_value() ? (int) *lengthOverride : length);
    out.write (utf8, (size_t) length);
    out.writeByte (0);
    return out.getMemoryBlock();
}

// TUBO at 7.0 goes ahead of the inner elements as a witness: a test reads it back to learn whether
// the parameters were taken, apart from what happened to the slots. The root name can be swapped
// to try the rules for it.
juce::String slotsXml (const juce::String& inner, const juce::String& root = "Parameters")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + "><PARAM id=\"TUBO\" value=\"7.0\"/>"
           + inner + "</" + root + ">";
}

struct Restored
{
    bool locked;
    float freq, gain;
};

// Reads the hand-off left by a load, not the engine's slots. It therefore shows what the loader
// made of the XML before a chunk has moved or smoothed anything.
Restored restored (const CorvaneProcessor& p, size_t i)
{
    const auto r = p.pendingSlotRestore().slot[i];
    return { r.locked != 0, r.freq, r.gain };
}

// The XML text of a blob (it starts after the magic and the length).
juce::String blobText (const juce::MemoryBlock& blob)
{
    // The 9 is the eight header bytes plus the closing zero. A blob of nine bytes or fewer has no
    // text and gives an empty string, which also keeps the unsigned subtraction from wrapping
    // round.
    return blob.getSize() > 9 ? juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8), blob.getSize() - 9) : juce::String();
}

void load (CorvaneProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// The raw value is in the parameter's own units, not 0 to 1, so it compares directly with the
// number written in the XML.
float tubo (CorvaneProcessor& p)
{
    return p.getParameterState().getRawParameterValue ("TUBO")->load();
}
} // namespace

TEST (SavedState, BlobLayoutOfAFreshInstance)
{
    CorvaneProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    const auto size = blob.getSize();
    ASSERT_GT (size, 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field counts the text alone: the magic, the field itself and the closing zero are
    // left out.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const auto text = blobText (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));
    // These are the values of an untouched slot: free, 2000 Hz, gain 1.0, which is no cut. The
    // match runs on to the closing root tag, so the slots must also be the last thing in the
    // document.
    EXPECT_TRUE (text.contains ("<LearnedResonances>"
                                "<Slot index=\"0\" locked=\"0\" freq=\"2000.0\" gain=\"1.0\"/>"
                                "<Slot index=\"1\" locked=\"0\" freq=\"2000.0\" gain=\"1.0\"/>"
                                "<Slot index=\"2\" locked=\"0\" freq=\"2000.0\" gain=\"1.0\"/>"
                                "<Slot index=\"3\" locked=\"0\" freq=\"2000.0\" gain=\"1.0\"/>"
                                "</LearnedResonances></Parameters>"))
        << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    // Thirteen parameters and one LearnedResonances element, which has to be the last child, at
    // index 13.
    EXPECT_EQ (xml->getNumChildElements(), 14);
    EXPECT_EQ (xml->getChildElement (13)->getTagName(), "LearnedResonances");
}

TEST (SavedState, RoundTripRestoresParametersAndSlotsAtTheFirstChunk)
{
    auto source = makeProcessor (48000.0, 256);
    setParam (*source, ParamID::EQ_MID, -3.33f);
    setParam (*source, ParamID::HPF_STATE, 1.0f);
    setParam (*source, ParamID::PRE_POST, 1.0f);
    // The slots are set straight in the engine, with no learning involved. Slot 2 is locked and
    // slot 1 stays free but gets a new frequency, so the trip is checked for both kinds.
    source->getEngine().suppressor.slots[2].setState (SlotState::Locked);
    source->getEngine().suppressor.slots[2].setFreq (3150.5f);
    source->getEngine().suppressor.slots[2].setGain (0.5f);
    source->getEngine().suppressor.slots[1].setFreq (4321.0f);
    {
        juce::AudioBuffer<float> empty (2, 0); // an empty block publishes the slots as they stand
        juce::MidiBuffer midi;
        source->processBlock (empty, midi);
    }
    juce::MemoryBlock blob;
    source->getStateInformation (blob);

    // This instance has not been prepared when the state arrives, as when a host restores a
    // project before it starts the audio.
    CorvaneProcessor target;
    load (target, blob);
    EXPECT_NEAR (target.getParameterState().getRawParameterValue ("EQ_MID")->load(), -3.33f, 1e-6f);
    EXPECT_EQ (target.getParameterState().getRawParameterValue ("HPF_STATE")->load(), 1.0f);
    EXPECT_EQ (target.getParameterState().getRawParameterValue ("PRE_POST")->load(), 1.0f);

    // Restored before prepare: prepare keeps the hand-off, the first chunk applies it.
    target.prepareToPlay (48000.0, 256);
    // Still free here: prepareToPlay must neither apply the restored slots to the engine nor drop
    // them.
    EXPECT_EQ (target.getEngine().suppressor.slots[2].getState(), SlotState::Free);
    juce::MemoryBlock beforeChunk;
    target.getStateInformation (beforeChunk);
    EXPECT_TRUE (blobText (beforeChunk).contains ("index=\"2\" locked=\"1\" freq=\"3150.5\""))
        << "until a chunk takes it, a save writes the state just loaded";

    // One block of 256 samples is a single chunk, enough to apply the hand-off and to move the
    // gain by exactly one smoothing step.
    run (target, std::vector<float> (256, 0.0f), 256);
    EXPECT_EQ (target.getEngine().suppressor.slots[2].getState(), SlotState::Locked);
    EXPECT_FLOAT_EQ (target.getEngine().suppressor.slots[2].getFreq(), 3150.5f);
    // The saved gain is where smoothing starts, not where it ends: 0.95 * 0.5 + 0.05 * 1.0 = 0.525
    // after the one chunk. Running more chunks above would change this number.
    EXPECT_FLOAT_EQ (target.getEngine().suppressor.slots[2].getGain(), 0.95f * 0.5f + 0.05f * 1.0f); // one step toward depth 0 dB
    EXPECT_EQ (target.getEngine().suppressor.slots[1].getState(), SlotState::Free);
    // A free slot keeps its saved frequency too, while slot 0, never touched in the source, comes
    // back at 2000 Hz.
    EXPECT_FLOAT_EQ (target.getEngine().suppressor.slots[1].getFreq(), 4321.0f);
    EXPECT_FLOAT_EQ (target.getEngine().suppressor.slots[0].getFreq(), 2000.0f);
}

TEST (SavedState, RestoredLockedSlotCutsFromTheFirstChunks)
{
    auto p = makeProcessor (48000.0, 512);
    p->getEngine().learner.stop();
    // The gain 0.031622777 is 10^(-30/20), a cut of 30 dB, so the slot starts at the depth
    // expected below and does not have to fade down to it.
    load (*p, wrap (slotsXml ("<LearnedResonances><Slot index=\"0\" locked=\"1\" freq=\"5000.0\" gain=\"0.031622777\"/></LearnedResonances>")));
    EXPECT_EQ (tubo (*p), 7.0f);
    // The load brought TUBO to 7.0 while the reference stays at its default of 0. Without this the
    // comparison would measure more than the slot.
    setParam (*p, ParamID::TUBO, 0.0f);
    setParam (*p, ParamID::DEPTH, -10.0f);

    auto reference = makeProcessor (48000.0, 512);
    setParam (*reference, ParamID::DEPTH, -10.0f);
    const auto tone = sine (5000.0, 48000.0, 4800);
    const auto cut = run (*p, tone, 512);
    const auto plain = run (*reference, tone, 512);
    // Measures the second half of the take, past the latency and the onset. At 5 kHz a cycle is
    // 9.6 samples, so the 2400 samples hold 250 whole cycles. Dividing by the reference leaves
    // just the effect of the slot.
    const double db = 20.0 * std::log10 (amplitudeAt (cut, 5000.0, 48000.0, 2400, 2400) / amplitudeAt (plain, 5000.0, 48000.0, 2400, 2400));
    EXPECT_NEAR (db, -30.0, 1.0);
}

TEST (SavedState, LoadingRulesForSlots)
{
    // What one slot must read after the load. A case names the slots it cares about; the others go
    // unchecked.
    struct Expect
    {
        size_t slot;
        bool locked;
        float freq, gain;
    };
    struct Case
    {
        const char* what;
        juce::String inner;
        std::vector<Expect> expected;
    };
    // An index is read by its leading digits: " 2", "2x" and "2.9" give 2, and "abc" gives 0.
    // Indices -1 and 4 are dropped, not clamped, or they would land in slots 0 and 3. Element
    // names ignore case but attribute names do not, so "Locked" and "Freq" count as missing.
    // Missing values become free, 2000 Hz and gain 1. 1e309 overflows to infinity and reads as
    // missing, while the finite gains 1e30 and -3 are clamped to 1 and 0.
    const Case cases[] = {
        { "index after a blank", "<LearnedResonances><Slot index=\" 2\" locked=\"1\" freq=\"3000\" gain=\"0.5\"/></LearnedResonances>", { { 2, true, 3000.0f, 0.5f } } },
        { "index with trailing letters", "<LearnedResonances><Slot index=\"2x\" locked=\"true\" freq=\"3100\" gain=\"0.4\"/></LearnedResonances>", { { 2, true, 3100.0f, 0.4f } } },
        { "index with decimals", "<LearnedResonances><Slot index=\"2.9\" locked=\"yes\" freq=\"3200\" gain=\"0.3\"/></LearnedResonances>", { { 2, true, 3200.0f, 0.3f } } },
        { "index without digits", "<LearnedResonances><Slot index=\"abc\" locked=\"0\" freq=\"3300\" gain=\"0.2\"/></LearnedResonances>", { { 0, false, 3300.0f, 0.2f } } },
        { "out-of-range indices", "<LearnedResonances><Slot index=\"-1\" locked=\"1\" freq=\"1\" gain=\"1\"/><Slot index=\"4\" locked=\"1\" freq=\"1\" gain=\"1\"/></LearnedResonances>", { { 0, false, 2000.0f, 1.0f }, { 3, false, 2000.0f, 1.0f } } },
        { "the later duplicate wins", "<LearnedResonances><Slot index=\"1\" locked=\"1\" freq=\"4000\" gain=\"0.1\"/><Slot index=\"1\" locked=\"0\" freq=\"4100\" gain=\"0.9\"/></LearnedResonances>", { { 1, false, 4100.0f, 0.9f } } },
        { "the last LearnedResonances counts", "<LearnedResonances><Slot index=\"3\" freq=\"5000\"/></LearnedResonances><learnedresonances><Slot index=\"3\" locked=\"Y\" freq=\"6000\" gain=\"0.7\"/></learnedresonances>", { { 3, true, 6000.0f, 0.7f } } },
        { "attribute names are exact", "<LearnedResonances><Slot index=\"1\" Locked=\"1\" Freq=\"4500\" gain=\"0.6\"/></LearnedResonances>", { { 1, false, 2000.0f, 0.6f } } },
        { "only an index", "<LearnedResonances><SLOT index=\"2\"/></LearnedResonances>", { { 2, false, 2000.0f, 1.0f } } },
        { "non-finite or out-of-range values read as missing or clamped",
          "<LearnedResonances><Slot index=\"0\" locked=\"1\" freq=\"1e309\" gain=\"1e30\"/><Slot index=\"1\" freq=\"-1e309\" gain=\"-3\"/></LearnedResonances>",
          { { 0, true, 2000.0f, 1.0f }, { 1, false, 2000.0f, 0.0f } } },
        { "other elements are ignored", "<LearnedResonances><Notch index=\"2\" freq=\"9\"/><Slot freq=\"9\"/></LearnedResonances>", { { 2, false, 2000.0f, 1.0f } } },
    };
    for (const auto& c : cases)
    {
        // A fresh instance for each case, so a hand-off left by one cannot satisfy the next.
        CorvaneProcessor p;
        load (p, wrap (slotsXml (c.inner)));
        // The hand-off is raised by the LearnedResonances element itself, even where none of its
        // slots has a usable index.
        EXPECT_TRUE (p.isSlotRestorePending()) << c.what;
        EXPECT_EQ (tubo (p), 7.0f) << c.what;
        for (const auto& e : c.expected)
        {
            const auto r = restored (p, e.slot);
            EXPECT_EQ (r.locked, e.locked) << c.what;
            EXPECT_FLOAT_EQ (r.freq, e.freq) << c.what;
            EXPECT_FLOAT_EQ (r.gain, e.gain) << c.what;
        }
    }
}

TEST (SavedState, RootAndLearnedResonancesRules)
{
    // A lower-case root still restores the parameters; the slots never enter the tree.
    CorvaneProcessor lower;
    load (lower, wrap (slotsXml ("<LearnedResonances><Slot index=\"0\" locked=\"1\"/></LearnedResonances>", "parameters")));
    EXPECT_EQ (tubo (lower), 7.0f);
    EXPECT_FALSE (lower.getParameterState().copyState().getChildWithName ("LearnedResonances").isValid());
    juce::MemoryBlock saved;
    lower.getStateInformation (saved);
    const auto text = blobText (saved);
    ASSERT_GE (text.indexOf ("<LearnedResonances>"), 0);
    // The first and the last occurrence are at the same place, so the loaded element was not
    // written out beside the one the save adds.
    EXPECT_EQ (text.indexOf ("<LearnedResonances>"), text.lastIndexOf ("<LearnedResonances>")) << "exactly one, ours";

    // Another root: parameters stay, slots are still taken.
    CorvaneProcessor other;
    load (other, wrap ("<Preset><PARAM id=\"TUBO\" value=\"9\"/><LearnedResonances><Slot index=\"1\" locked=\"1\" freq=\"2500\" gain=\"0.2\"/></LearnedResonances></Preset>"));
    // The 9 in the foreign root is not taken: TUBO keeps its default of 0, although the slots from
    // the same document are accepted.
    EXPECT_EQ (tubo (other), 0.0f);
    EXPECT_TRUE (restored (other, 1).locked);
    EXPECT_TRUE (other.isSlotRestorePending());

    // No LearnedResonances: the slots and the hand-off stay as they were.
    CorvaneProcessor none;
    load (none, wrap (slotsXml ("")));
    EXPECT_EQ (tubo (none), 7.0f);
    EXPECT_FALSE (none.isSlotRestorePending());
}

TEST (SavedState, BadBlobsChangeNothing)
{
    const auto good = slotsXml ("<LearnedResonances><Slot index=\"0\" locked=\"1\"/></LearnedResonances>");
    // A fixed seed, so the noise has the same bytes on each run and a failure can be repeated.
    juce::Random random (42);
    juce::MemoryBlock noise (1 << 20);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);
    // Copied before the magic is written in, so the plain noise stays a case of its own. In the
    // copy, the length field is whatever random bytes follow the magic.
    juce::MemoryBlock garbageAfterMagic (noise);
    {
        const juce::uint8 magic[] = { 0x56, 0x43, 0x32, 0x21 };
        garbageAfterMagic.copyFrom (magic, 0, 4);
    }

    auto truncated = wrap (good);
    // Forty bytes leave 32 of text, which ends inside the 38-character XML declaration, while the
    // header still announces the full length.
    truncated.setSize (40);

    // Text that is not UTF-8: a lone lead byte of a four-byte character.
    juce::MemoryOutputStream brokenText;
    const char text[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters><PARAM id=\"TUBO\" value=\"7\"/>\xf4";
    brokenText.writeInt (0x21324356);
    // sizeof counts the array's own terminating zero, so one is taken off to make the length end
    // on the stray 0xf4 byte.
    brokenText.writeInt ((int) sizeof (text) - 1);
    brokenText.write (text, sizeof (text) - 1);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (wrap (good).getData(), 8) },
        { "wrong magic", wrap (good, {}, 0x21324357) },
        { "length zero", wrap (good, 0u) },
        { "length with the top bit set", wrap (good, 0x80000010u) },
        { "truncated text", truncated },
        { "invalid UTF-8", brokenText.getMemoryBlock() },
        { "a processing instruction inside the document", wrap ("<?xml version=\"1.0\"?><Parameters><PARAM id=\"TUBO\" value=\"7\"/><PARAM <?x?>></Parameters>") },
        { "not XML", wrap ("this is not a saved state") },
        { "random bytes", noise },
        { "a megabyte of garbage behind the magic", garbageAfterMagic },
        // Well formed and shallow, but wide: 300 000 made-up attribute names.
        { "a state of 3 MB", wrap (slotsXml ("<a" + [] {
              std::string names;
              // 7919 shares no factor with 300000, so i * 7919 % 300000 gives each number once, in
              // scattered order: 0, 7919, 15838 and so on. The names are thus all different, and
              // duplicates cannot be the reason for refusal. The product passes two thousand
              // million, beyond a 32-bit int, hence long long.
              for (int i = 0; i < 300000; ++i)
                  names += " n" + std::to_string ((long long) i * 7919 % 300000) + "=\"\"";
              return juce::String (names);
          }() + "/>")) },
    };
    for (const auto& [what, blob] : cases)
    {
        CorvaneProcessor p;
        // 3.0 is neither the default 0 nor the 7 the blobs carry, so both a reset and a partial
        // load would show.
        setParam (p, ParamID::TUBO, 3.0f);
        load (p, blob);
        EXPECT_EQ (tubo (p), 3.0f) << what;
        EXPECT_FALSE (p.isSlotRestorePending()) << what;
    }

    // A length beyond the bytes present: only what is there is read.
    CorvaneProcessor p;
    load (p, wrap (good, 100000u));
    EXPECT_EQ (tubo (p), 7.0f);
    EXPECT_TRUE (restored (p, 0).locked);

    // Padded to the limit it still loads; a byte more and it does not.
    const auto padded = [&good] (int textBytes)
    {
        // The 7 is the length of the comment's own marks, four characters to open and three to
        // close. The whole comment is then textBytes minus the size of the good text, and the
        // padded text comes to exactly textBytes.
        const auto comment = juce::String ("<!--") + juce::String::repeatedString ("x", textBytes - (int) good.getNumBytesAsUTF8() - 7) + "-->";
        return wrap (good.replace ("<Parameters>", "<Parameters>" + comment));
    };
    for (const auto& [textBytes, loads] : { std::pair { (int) MAX_STATE_TEXT_BYTES, true }, std::pair { (int) MAX_STATE_TEXT_BYTES + 1, false } })
    {
        CorvaneProcessor q;
        setParam (q, ParamID::TUBO, 3.0f);
        const auto blob = padded (textBytes);
        // Checks the padding sum itself, so that the two cases really sit on the limit and one
        // byte past it.
        ASSERT_EQ ((int) blob.getSize(), textBytes + 9);
        load (q, blob);
        EXPECT_EQ (tubo (q), loads ? 7.0f : 3.0f) << textBytes;
    }
}

TEST (SavedState, ParameterValuesThatAreNotNumbersAreReadAsMissing)
{
    // A NaN gain would silence the pedal, a NaN depth cut full notches.
    CorvaneProcessor p;
    setParam (p, ParamID::TUBO, 3.0f);
    // Taken from a fresh instance, where the current value and the default are the same; the
    // checks below hold whichever of the two a missing value falls back to.
    const auto before = p.getParameterState().getRawParameterValue (ParamID::IN_GAIN)->load();
    const auto depthBefore = p.getParameterState().getRawParameterValue (ParamID::DEPTH)->load();
    load (p, wrap (slotsXml ("<PARAM id=\"" + juce::String (ParamID::IN_GAIN) + "\" value=\"nan\"/><PARAM id=\""
                             + juce::String (ParamID::DEPTH) + "\" value=\"-inf\"/>")));
    // The bad values cost only themselves: TUBO from the same state is still applied.
    EXPECT_EQ (tubo (p), 7.0f);
    EXPECT_EQ (p.getParameterState().getRawParameterValue (ParamID::IN_GAIN)->load(), before);
    EXPECT_EQ (p.getParameterState().getRawParameterValue (ParamID::DEPTH)->load(), depthBefore);
    for (auto* param : p.getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue())) << param->getName (30);
}

TEST (SavedState, SlotsAStateDoesNotListAreFreeWithNoCut)
{
    // A state listing slot 0 alone, loaded into a fresh instance and into one
    // whose hand-off held another state's slots: a 2 kHz tone passes as it is.
    const auto onlySlotZero = wrap (slotsXml ("<LearnedResonances><Slot index=\"0\" locked=\"0\" freq=\"5000\" gain=\"1\"/></LearnedResonances>"));
    for (const bool loadedBefore : { false, true })
    {
        auto p = makeProcessor (48000.0, 512);
        // The earlier state puts a locked slot right on the 2 kHz test tone and a free one there
        // with gain 0. If either survived the second load, the tone would come out changed.
        if (loadedBefore)
            load (*p, wrap (slotsXml ("<LearnedResonances><Slot index=\"1\" locked=\"1\" freq=\"2000\" gain=\"0.05\"/>"
                                      "<Slot index=\"2\" locked=\"0\" freq=\"2000\" gain=\"0.0\"/></LearnedResonances>")));
        load (*p, onlySlotZero);
        setParam (*p, ParamID::TUBO, 0.0f);
        // Starts at 1 because slot 0 is the one the state lists.
        for (size_t i = 1; i < 4; ++i)
        {
            EXPECT_FALSE (restored (*p, i).locked) << i;
            EXPECT_EQ (restored (*p, i).gain, 1.0f) << i;
        }
        auto reference = makeProcessor (48000.0, 512);
        const auto tone = sine (2000.0, 48000.0, 9600);
        const auto out = run (*p, tone, 512);
        const auto plain = run (*reference, tone, 512);
        // Exact equality, not a tolerance: an unlisted slot must leave the samples bit for bit as
        // they are in an instance that loaded nothing. The assertion stops at the first difference
        // rather than reporting thousands.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], plain[i]) << loadedBefore << " at " << i;
    }
}

TEST (SavedState, AStateLoadedWhileBypassedOrBeforeAnyChunkIsWhatGetsSaved)
{
    const auto learned = wrap (slotsXml ("<LearnedResonances>"
                                         "<Slot index=\"0\" locked=\"1\" freq=\"3100\" gain=\"0.04\"/>"
                                         "<Slot index=\"1\" locked=\"1\" freq=\"4200\" gain=\"0.04\"/>"
                                         "<Slot index=\"2\" locked=\"1\" freq=\"5300\" gain=\"0.04\"/>"
                                         "<Slot index=\"3\" locked=\"1\" freq=\"6400\" gain=\"0.04\"/>"
                                         "</LearnedResonances>"));
    // Returns the slots in document order, without looking at their index. Text that does not
    // parse, or has no LearnedResonances, gives an empty list, which the size check in the loop
    // catches.
    const auto savedSlots = [] (CorvaneProcessor& p)
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        const auto xml = juce::parseXML (blobText (blob));
        std::vector<std::pair<bool, float>> slots;
        if (xml != nullptr)
            if (auto* l = xml->getChildByName ("LearnedResonances"))
                for (auto* slot : l->getChildIterator())
                    slots.emplace_back (slot->getBoolAttribute ("locked"), (float) slot->getDoubleAttribute ("freq"));
        return slots;
    };
    const float freqs[4] = { 3100.0f, 4200.0f, 5300.0f, 6400.0f };

    // Saved before any chunk, and again after bypassed chunks.
    auto p = makeProcessor (48000.0, 512);
    setParam (*p, ParamID::BYPASS, 1.0f);
    load (*p, learned);
    // The first pass saves while the hand-off still waits. The 4096 samples at its end are eight
    // chunks, which take the hand-off, so the second pass saves what the engine then holds. Both
    // must give the same locks and frequencies.
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto slots = savedSlots (*p);
        ASSERT_EQ (slots.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_TRUE (slots[i].first) << "pass " << pass << ", slot " << i;
            EXPECT_FLOAT_EQ (slots[i].second, freqs[i]) << "pass " << pass;
        }
        run (*p, whiteNoise (4096, 0.3f), 512);
    }
    // The bypassed chunks took the hand-off (and changed no sound).
    EXPECT_FALSE (p->isSlotRestorePending());
    // The last slot stands for the set: the restored locks have reached the engine itself, not
    // just the saved text.
    EXPECT_EQ (p->getEngine().suppressor.slots[3].getState(), SlotState::Locked);
}
