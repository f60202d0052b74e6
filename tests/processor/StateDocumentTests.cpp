// Saved states nested deeper than ours can ever be: refused before the XML
// parser (which recurses once per level) sees them, on a thread with a
// Windows-sized stack too, changing nothing.
#include "ProcessorFixture.h"

#include "processor/StateDocument.h"

using namespace ozo::test;

namespace
{
juce::MemoryBlock wrapText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String repeated (const char* piece, int times)
{
    juce::String text;
    text.preallocateBytes ((size_t) times * std::strlen (piece) + 1);
    for (int i = 0; i < times; ++i)
        text << piece;
    return text;
}

// Runs the load on a thread whose stack is the 1 MB a Windows host's threads have.
void loadOnSmallStack (CorvaneProcessor& p, const juce::MemoryBlock& blob)
{
    struct Loader : juce::Thread
    {
        Loader (CorvaneProcessor& proc, const juce::MemoryBlock& b) : juce::Thread ("state loader", 1 << 20), processor (proc), blob (b) {}
        void run() override { processor.setStateInformation (blob.getData(), (int) blob.getSize()); }
        CorvaneProcessor& processor;
        const juce::MemoryBlock& blob;
    } loader (p, blob);
    ASSERT_TRUE (loader.startThread());
    ASSERT_TRUE (loader.waitForThreadToExit (60000));
}
} // namespace

TEST (StateDocument, NestingDepthIsCountedOnTheDeepSide)
{
    const struct
    {
        const char* text;
        int depth;
    } cases[] = {
        { "", 0 },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters><PARAM id=\"TUBO\" value=\"7.0\"/></Parameters>", 1 },
        { "<P><L><S index=\"0\"/></L></P>", 2 },
        { "<a><b><c>text</c></b></a>", 3 },
        { "<a/><b/><c/>", 0 },
        { "<a x=\"/>\" y='>'><b/></a>", 1 },          // a tag's end is found outside its quotes
        { "<a><!-- <b><c><d> --></a>", 1 },            // comments and CDATA hold no elements
        { "<a><![CDATA[<b><c>]]></a>", 1 },
        { "<a><?pi <b><c>?></a>", 1 },
        { "</a></a></a><b><c>", 2 },                   // closing never counts below zero
        { "<a><b", 2 },                                // a tag that never ends still counts
        { "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>", XML_HAS_DOCTYPE },
        { "<a><!ENTITY e \"x\"></a>", XML_HAS_DOCTYPE },
        // Character references the parser reads just as far.
        { "<a x=\"&amp;&lt;&#10;&#x41;\" y='&quot;'><b>&AMP;&gt;&#65;</b></a>", 2 },
        // What the parser would read differently: refused.
        { "<a x=\"1\" y\"><b><c>", XML_NOT_WELL_FORMED }, // a quote where '=' belongs
        { "<a x>", XML_NOT_WELL_FORMED },
        { "<a x=1>", XML_NOT_WELL_FORMED },
        { "< a>", XML_NOT_WELL_FORMED },
        { "<a <!-- c -->>", XML_NOT_WELL_FORMED },
        { "<a>&</a>;<a>", XML_NOT_WELL_FORMED },      // it would read on to the ';'
        { "<a x=\"&#x\"><b>", XML_NOT_WELL_FORMED }, // it would step over the quote
        { "<a>&#1234567890123;</a>", XML_NOT_WELL_FORMED },
        { "<a>&nbsp;</a>", XML_NOT_WELL_FORMED },
    };
    for (const auto& c : cases)
        EXPECT_EQ (xmlNestingDepth (c.text, std::strlen (c.text)), c.depth) << c.text;
}

TEST (StateDocument, DeepOrSelfReferringStatesChangeNothingEvenOnASmallStack)
{
    const auto params = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Parameters><PARAM id=\"TUBO\" value=\"7.0\"/>";
    const auto slot = "<LearnedResonances><Slot index=\"0\" locked=\"1\"/></LearnedResonances>";
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        // Past the parser's stack on a desktop's 8 MB main thread.
        { "30 000 levels", wrapText (repeated ("<a>", 30000)) },
        { "30 000 levels closed", wrapText (repeated ("<a>", 30000) + repeated ("</a>", 30000)) },
        // Past a Windows thread's 1 MB, inside an otherwise good state.
        { "5 000 levels inside the parameters", wrapText (params + repeated ("<a>", 5000) + repeated ("</a>", 5000) + slot + "</Parameters>") },
        { "one level too deep", wrapText (params + repeated ("<a>", MAX_STATE_XML_DEPTH) + repeated ("</a>", MAX_STATE_XML_DEPTH) + slot + "</Parameters>") },
        // Entities that refer to themselves, or unfold into elements the text does not show.
        { "a self-referring entity", wrapText ("<!DOCTYPE Parameters [<!ENTITY e \"&e;\">]><Parameters>&e;" + juce::String (slot) + "</Parameters>") },
        { "an entity of elements", wrapText ("<!DOCTYPE Parameters [<!ENTITY e \"<a><a><a>\">]><Parameters>&e;" + juce::String (slot) + "</Parameters>") },
        // Nesting the parser reads where a looser count saw none: behind a
        // stray quote, and behind ampersands that make it skip the closing tags.
        { "levels behind a stray quote", wrapText (params + juce::String ("<PARAM id=\"A\" B\" value=\"x\"/><PARAM id=\"C\" value>") + repeated ("<a>", 5000) + slot + "</Parameters>") },
        { "levels behind ampersands", wrapText (params + repeated ("<a>&</a>;", 5000) + slot + "</Parameters>") },
    };

    for (const auto& [what, blob] : cases)
    {
        SCOPED_TRACE (what);
        for (const bool smallStack : { false, true })
        {
            CorvaneProcessor p;
            setParam (p, ParamID::TUBO, 3.0f);
            if (smallStack)
                loadOnSmallStack (p, blob);
            else
                p.setStateInformation (blob.getData(), (int) blob.getSize());
            EXPECT_EQ (p.getParameterState().getRawParameterValue ("TUBO")->load(), 3.0f);
            EXPECT_FALSE (p.isSlotRestorePending());
        }
    }

    // As deep as the limit allows still loads.
    const auto inside = MAX_STATE_XML_DEPTH - 1;
    const auto allowed = wrapText (params + repeated ("<a>", inside) + repeated ("</a>", inside) + slot + "</Parameters>");
    CorvaneProcessor p;
    loadOnSmallStack (p, allowed);
    EXPECT_EQ (p.getParameterState().getRawParameterValue ("TUBO")->load(), 7.0f);
    EXPECT_TRUE (p.isSlotRestorePending());
}

TEST (StateDocument, TextMustBeUtf8AsTheStandardHasIt)
{
    // An overlong zero got past the framework's own check and then overran
    // a string it was copied into; the other forms are refused alike.
    const struct
    {
        const char* bytes;
        bool read;
    } cases[] = {
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e", true }, // two, three and four bytes
        { "\xc0\x80", false },                            // an overlong zero
        { "\xe0\x80\xaf", false },                        // an overlong '/'
        { "\xed\xa0\x80", false },                        // a surrogate
        { "\xf4\x90\x80\x80", false },                    // past U+10FFFF
        { "\xf8\x88\x80\x80\x80", false },                // five bytes
        { "\xe2\x82", false },                            // cut short
        { "\x80", false },                                // a continuation on its own
    };
    for (const auto& c : cases)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) (std::strlen (c.bytes) + 21));
        out.write ("<Parameters name=\"", 18);
        out.write (c.bytes, std::strlen (c.bytes));
        out.write ("\"/>", 3);
        std::unique_ptr<juce::XmlElement> document;
        const auto result = readStateDocument (out.getData(), out.getDataSize(), document);
        EXPECT_EQ (result.wasOk(), c.read) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes)) << ": " << result.getErrorMessage();
        EXPECT_EQ (document != nullptr, c.read);
    }
}
