#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The XML document inside a saved-state blob: "VC2!", a little-endian length,
// the text. A blob comes from outside (a project, a preset, a settings file)
// and is read with the checks that takes; the processor, the standalone app
// and ozo-render all read it here.

// Our document nests three levels deep (the parameters, the learned slots,
// each slot); anything deeper is not a saved state of ours. JUCE's XML parser
// and the value tree recurse once per level, so an unbounded depth is an
// unbounded stack: a few thousand levels overflow a Windows thread's 1 MB.
constexpr int MAX_STATE_XML_DEPTH = 16;

// Our document is about 2 KB. A wider one is not ours either, and its size
// costs what the depth does not: JUCE's parser builds every element, and
// pools every distinct name in one sorted array (a few megabytes of made-up
// names take it minutes, under a lock every thread shares).
constexpr size_t MAX_STATE_TEXT_BYTES = 64 << 10;

// How deeply the elements of an XML text nest, counted in one pass without
// recursion. Counting errs on the deep side: a close tag never takes the
// count below zero and a tag that never ends still counts. Returns
// XML_HAS_DOCTYPE for a document type declaration, whose entities can hold
// elements the text does not show (and can refer to each other without end),
// and XML_NOT_WELL_FORMED for tags or character references JUCE's parser
// would read differently from a well-formed document: it carries on after
// them, and where it carries on to can hide nesting from any count that reads
// them as written (a stray quote, or an '&' that sends it on to the next ';'
// past closing tags). Our states are written by JUCE's own writer, which never
// writes either.
constexpr int XML_HAS_DOCTYPE = -1;
constexpr int XML_NOT_WELL_FORMED = -2;
int xmlNestingDepth (const char* text, size_t numBytes);

// The document, or a failed result saying in a few words why the blob is not
// one we read (nothing else is touched). Reads at most the bytes given.
juce::Result readStateDocument (const void* data, size_t sizeInBytes, std::unique_ptr<juce::XmlElement>& document);
