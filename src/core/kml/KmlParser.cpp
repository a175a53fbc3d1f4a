#include "kml/KmlParser.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "common/Prefault.h"
#include "kml/KmlNames.h"
#include "kml/MarkupBounds.h"

namespace marovel {

namespace {

struct TParseGuard {
  bool Refused = false;
  int MaxDepth = 0;
  startElementNsSAX2Func BuildElement = nullptr;
  endElementNsSAX2Func EndElement = nullptr;
  IKmlElementSink* Sink = nullptr;
  charactersSAXFunc AddText = nullptr;
  charactersSAXFunc AddCdata = nullptr;
  // The longest run of text and CDATA inside one element (an upper bound of
  // the longest text node).
  const xmlNode* RunElement = nullptr;
  size_t Run = 0;
  size_t LongestRun = 0;
  // Open elements whose text the walk reads (IsTextElementName): inside
  // one, text of blanks alone is kept, as part of that text.
  size_t OpenTexts = 0;
  // The text of a coordinates element with no other content so far, put
  // together here rather than by the parser, which, given a long text a
  // block at a time, grows its text node copy by copy: once anything else
  // comes (the element's end above all) it becomes the element's text node,
  // the very node the parser would have made. Only while a sink walks the
  // document.
  xmlNode* CollectedIn = nullptr;
  char* Collected = nullptr;
  size_t CollectedSize = 0;
  size_t CollectedRoom = 0;
  size_t CollectedMapped = 0;  // bytes from the start mapped for writing
  unsigned short CollectedLine = 0;
  ITextSource* Source = nullptr;
};

TParseGuard& GuardOf(void* ctx) {
  return *static_cast<TParseGuard*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

// A document type declaration ends the parse before anything inside it (entity
// declarations in particular) is read.
void RefuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  GuardOf(ctx).Refused = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void DropCollected(TParseGuard& guard) {
  std::free(guard.Collected);
  guard.Collected = nullptr;
  guard.CollectedIn = nullptr;
  guard.CollectedSize = guard.CollectedRoom = guard.CollectedMapped = 0;
  if (guard.Source) guard.Source->InsideCollectedText(false);
}

// Makes the collected text the text node of its element (its only child),
// as the parser makes it. False when there is no memory for it.
bool PlaceCollected(void* ctx) {
  TParseGuard& guard = GuardOf(ctx);
  if (!guard.CollectedIn) return true;
  xmlNode* element = guard.CollectedIn;
  char* text = static_cast<char*>(std::realloc(guard.Collected, guard.CollectedSize + 1));
  if (text) guard.Collected = text;
  xmlNode* node = text ? xmlNewDocText(element->doc, nullptr) : nullptr;
  if (!node) {
    DropCollected(guard);
    return false;
  }
  text[guard.CollectedSize] = '\0';
  node->content = reinterpret_cast<xmlChar*>(text);
  node->line = guard.CollectedLine;
  guard.Collected = nullptr;
  DropCollected(guard);
  node->parent = element;
  element->children = element->last = node;
  // Text that follows is never appended to it in place: anything that ends
  // a collection is a node of its own, or the element's end.
  static_cast<xmlParserCtxtPtr>(ctx)->nodelen = 0;
  static_cast<xmlParserCtxtPtr>(ctx)->nodemem = 0;
  return true;
}

// Places the collected text before any other event; false (the parse
// stopped) when it could not be.
bool EndCollection(void* ctx) {
  if (!GuardOf(ctx).CollectedIn) return true;
  if (PlaceCollected(ctx)) return true;
  GuardOf(ctx).Refused = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
  return false;
}

// Collects text of a coordinates element (see TParseGuard::Collected);
// false when the text is not one to collect.
bool Collect(void* ctx, const xmlChar* ch, int len) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TParseGuard& guard = GuardOf(ctx);
  xmlNode* element = ctxt->node;
  if (!guard.CollectedIn) {
    if (!guard.Sink || !element || element->type != XML_ELEMENT_NODE || element->children ||
        !xmlStrEqual(element->name, reinterpret_cast<const xmlChar*>("coordinates")))
      return false;
    guard.CollectedIn = element;
    guard.CollectedLine = ctxt->input && ctxt->linenumbers
                              ? static_cast<unsigned short>(std::min(ctxt->input->line, 65535))
                              : 0;
    if (guard.Source) guard.Source->InsideCollectedText(true);
  } else if (guard.CollectedIn != element) {
    // Not met: every start and end of an element ends a collection.
    return !EndCollection(ctx);
  }
  const size_t n = static_cast<size_t>(len);
  if (guard.CollectedRoom - guard.CollectedSize < n + 1) {
    const size_t room =
        std::max({guard.CollectedRoom * 2, guard.CollectedSize + n + 1, size_t{256}});
    char* grown = static_cast<char*>(ReallocBig(guard.Collected, room));
    if (!grown) {
      DropCollected(guard);
      guard.Refused = true;
      xmlStopParser(ctxt);
      return true;
    }
    guard.Collected = grown;
    guard.CollectedRoom = room;
    guard.CollectedMapped = std::min(guard.CollectedMapped, guard.CollectedSize);
  }
  // The pages ahead are mapped a few megabytes at a time rather than with a
  // fault each.
  if (guard.CollectedSize + n > guard.CollectedMapped) {
    const size_t ahead = std::min(guard.CollectedRoom, guard.CollectedSize + n + kBigBuffer);
    PrefaultForWriting(guard.Collected + guard.CollectedMapped, ahead - guard.CollectedMapped);
    guard.CollectedMapped = ahead;
  }
  std::memcpy(guard.Collected + guard.CollectedSize, ch, n);
  guard.CollectedSize += n;
  return true;
}

void AddCommentCollected(void* ctx, const xmlChar* value) {
  if (EndCollection(ctx)) xmlSAX2Comment(ctx, value);
}

void AddPiCollected(void* ctx, const xmlChar* target, const xmlChar* data) {
  if (EndCollection(ctx)) xmlSAX2ProcessingInstruction(ctx, target, data);
}

void AddReferenceCollected(void* ctx, const xmlChar* name) {
  if (EndCollection(ctx)) xmlSAX2Reference(ctx, name);
}

// Builds the element as usual unless it is nested deeper than allowed.
void StartElementBounded(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                         const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                         int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
  if (!EndCollection(ctx)) return;
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TParseGuard& guard = GuardOf(ctx);
  // nameNr counts the open ancestors of this element.
  if (ctxt->nameNr + 1 > guard.MaxDepth) {
    guard.Refused = true;
    xmlStopParser(ctxt);
    return;
  }
  const xmlNode* parent = ctxt->node;
  guard.BuildElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                     nbDefaulted, attributes);
  if (guard.Sink && ctxt->node && ctxt->node != parent) guard.Sink->ElementStarted(ctxt->node);
  if (IsTextElementName(reinterpret_cast<const char*>(localname))) ++guard.OpenTexts;
}

// Ends the element as usual, then shows it to the sink if there is one.
void EndElementCounted(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                       const xmlChar* uri) {
  if (!EndCollection(ctx)) return;
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TParseGuard& guard = GuardOf(ctx);
  if (guard.OpenTexts != 0 && IsTextElementName(reinterpret_cast<const char*>(localname)))
    --guard.OpenTexts;
  xmlNode* element = ctxt->node;
  guard.EndElement(ctx, localname, prefix, uri);
  if (guard.Sink && element) guard.Sink->ElementEnded(element);
}

// Whether the text holds nothing but blanks.
bool IsBlankChunk(const xmlChar* ch, int len) {
  for (int i = 0; i < len; ++i)
    if (ch[i] != ' ' && ch[i] != '\t' && ch[i] != '\n' && ch[i] != '\r') return false;
  return true;
}

void MeasureRun(void* ctx, int len) {
  TParseGuard& guard = GuardOf(ctx);
  const xmlNode* element = static_cast<xmlParserCtxtPtr>(ctx)->node;
  if (element != guard.RunElement) {
    guard.RunElement = element;
    guard.Run = 0;
  }
  guard.Run += static_cast<size_t>(len);
  guard.LongestRun = std::max(guard.LongestRun, guard.Run);
}

// Text of blanks alone outside the texts the walk reads is passed over by
// the walk: it is not built (a pretty-printed file holds one between any two
// elements).
void AddTextMeasured(void* ctx, const xmlChar* ch, int len) {
  MeasureRun(ctx, len);
  TParseGuard& guard = GuardOf(ctx);
  if (guard.OpenTexts == 0 && IsBlankChunk(ch, len)) return;
  if (Collect(ctx, ch, len)) return;
  guard.AddText(ctx, ch, len);
}

void AddCdataMeasured(void* ctx, const xmlChar* ch, int len) {
  MeasureRun(ctx, len);
  if (EndCollection(ctx)) GuardOf(ctx).AddCdata(ctx, ch, len);
}

// The text given to the parser a block at a time, so that the parser holds
// one block of it rather than a copy of it all.
struct TBlockSource {
  std::string_view Text;
  size_t Pos = 0;
  TParseProgress* Progress = nullptr;
  std::chrono::steady_clock::time_point LastTold;
  bool Told = false;
};

// Tells the progress when it is time to; false when asked to stop.
bool TellProgress(TBlockSource& source) {
  TParseProgress* progress = source.Progress;
  if (!progress || !progress->Feedback) return true;
  const auto now = std::chrono::steady_clock::now();
  if (source.Told && now - source.LastTold < progress->Interval) return true;
  source.Told = true;
  source.LastTold = now;
  const uint64_t size = source.Text.size();
  const uint64_t total = progress->Total ? progress->Total : size;
  // The share of the text parsed, as bytes of the document.
  const uint64_t done =
      size ? static_cast<uint64_t>(static_cast<double>(source.Pos) / static_cast<double>(size) *
                                   static_cast<double>(total))
           : 0;
  if (progress->Feedback->ShowProgress(std::min(done, total), total)) return true;
  progress->Cancelled = true;
  return false;
}

int ReadBlock(void* context, char* buffer, int len) {
  TBlockSource& source = *static_cast<TBlockSource*>(context);
  if (!TellProgress(source)) return -1;
  const size_t left = source.Text.size() - source.Pos;
  size_t n = std::min(left, static_cast<size_t>(std::max(len, 0)));
  if (n < left) {
    // The first block keeps at least the 4 bytes the parser guesses the
    // encoding from.
    const size_t gt = source.Text.substr(source.Pos, n).rfind('>');
    if (gt != std::string_view::npos && (source.Pos > 0 || gt >= 3)) n = gt + 1;
  }
  std::memcpy(buffer, source.Text.data() + source.Pos, n);
  source.Pos += n;
  return static_cast<int>(n);
}

int CloseBlocks(void*) {
  return 0;
}

int ReadFromSource(void* context, char* buffer, int len) {
  return static_cast<ITextSource*>(context)->Read(buffer, len);
}

// Parses the document of ctxt (which it frees) within the bounds.
TDocPtr ParseWith(xmlParserCtxtPtr ctxt, int maxDepth, size_t& longestText, IKmlElementSink* sink,
                  ITextSource* source = nullptr);

// A stretch of text this long, and an eighth of the document, is read whole.
constexpr size_t kBigText = size_t{1} << 20;

// Whether text goes to the parser a block at a time: not when one stretch of
// text is much of the document (the coordinates of a long path), which the
// parser takes far quicker in one piece than a block at a time, its copy
// growing at each. A stretch lies between a "<" and the next.
bool ReadsInBlocks(std::string_view text) {
  size_t longest = 0;
  for (size_t pos = 0; pos < text.size();) {
    const void* lt = std::memchr(text.data() + pos, '<', text.size() - pos);
    const size_t end =
        lt ? static_cast<size_t>(static_cast<const char*>(lt) - text.data()) : text.size();
    longest = std::max(longest, end - pos);
    pos = end + 1;
  }
  return longest < std::max(kBigText, text.size() / 8);
}

void SilentError(void*, xmlErrorPtr) {}
void SilentGenericError(void*, const char*, ...) {}

// libxml2's process-wide set-up, once, before the first parse of any thread:
// its allocator (the functions are malloc's own underneath, so blocks of any
// earlier setting free alike) must be set before it initialises itself, and
// its initialisation is not safe to run on several threads at once.
void SetUpLibxml2() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The parser's copy of the text and the text of a long path are tens of
    // megabytes: its big blocks get the huge-page hint too.
    xmlGcMemSetup(std::free, MallocBig, MallocBig, ReallocBig, ::strdup);
    xmlInitParser();
  });
}

#ifdef __GLIBC__
// The fast bins are a setting of the whole process, and documents may be
// freed on several threads at once: they stay off while any is being freed,
// and the last one done puts glibc's default back.
std::mutex gFastBinsLock;
int gFreeing = 0;

void FastBinsOff() {
  const std::lock_guard<std::mutex> lock(gFastBinsLock);
  if (gFreeing++ == 0) mallopt(M_MXFAST, 0);
}

void FastBinsBack() {
  const std::lock_guard<std::mutex> lock(gFastBinsLock);
  if (--gFreeing == 0) mallopt(M_MXFAST, 64 * static_cast<int>(sizeof(size_t)) / 4);
}
#endif

}  // namespace

void TDocFree::operator()(xmlDocPtr doc) const {
#ifdef __GLIBC__
  FastBinsOff();
  xmlFreeDoc(doc);
  FastBinsBack();
#else
  xmlFreeDoc(doc);
#endif
}

TDocPtr ParseKmlText(const std::string& text, int maxDepth, const TTimeContext& context,
                     size_t& longestText, TLiftedPoints* lifted, IKmlElementSink* sink,
                     TParseProgress* progress) {
  longestText = 0;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // The bounds are checked on what is left after the lifting, which takes
  // only elements within them.
  std::string lighter;
  std::string_view parsed = text;
  if (lifted && LiftTrackPoints(text, maxDepth, context, lighter, *lifted)) parsed = lighter;
  if (!MarkupWithinBounds(parsed)) return nullptr;
  // A sink has the document walked as it is parsed, the document held by
  // the parser a little at a time: its text is then given a block at a time
  // where that reads the same (see ReadsInBlocks).
  TBlockSource blocks;
  blocks.Text = parsed;
  blocks.Progress = progress;
  const bool inBlocks = sink && ReadsInBlocks(parsed);
  SetUpLibxml2();
  xmlParserCtxtPtr ctxt =
      inBlocks ? xmlCreateIOParserCtxt(nullptr, nullptr, ReadBlock, CloseBlocks, &blocks,
                                       XML_CHAR_ENCODING_NONE)
               : xmlCreateMemoryParserCtxt(parsed.data(), static_cast<int>(parsed.size()));
  if (!ctxt) return nullptr;
  if (sink && (!inBlocks || parsed.data() != text.data())) sink->TextReleased();
  TDocPtr doc = ParseWith(ctxt, maxDepth, longestText, sink);
  if (progress && progress->Cancelled) doc.reset();
  return doc;
}

TDocPtr ParseKmlSource(ITextSource& source, int maxDepth, size_t& longestText,
                       IKmlElementSink* sink) {
  longestText = 0;
  SetUpLibxml2();
  xmlParserCtxtPtr ctxt = xmlCreateIOParserCtxt(nullptr, nullptr, ReadFromSource, CloseBlocks,
                                                &source, XML_CHAR_ENCODING_NONE);
  if (!ctxt) return nullptr;
  TDocPtr doc = ParseWith(ctxt, maxDepth, longestText, sink, &source);
  if (source.Stopped()) doc.reset();
  return doc;
}

namespace {

TDocPtr ParseWith(xmlParserCtxtPtr ctxt, int maxDepth, size_t& longestText, IKmlElementSink* sink,
                  ITextSource* source) {
  // Some failures (running out of memory among them) are printed through
  // libxml2's generic handler rather than the parser's: the reader's result
  // says everything, so nothing is printed. The handler is the calling
  // thread's own.
  xmlSetGenericErrorFunc(nullptr, SilentGenericError);
  // Huge: one text node of a million-point path is about 40 MB. Entities stay
  // closed because a document type declaration is refused before its internal
  // subset is read, and without one only the predefined entities exist.
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC |
                              XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  TParseGuard guard;
  guard.MaxDepth = maxDepth;
  guard.BuildElement = ctxt->sax->startElementNs;
  guard.EndElement = ctxt->sax->endElementNs;
  guard.AddText = ctxt->sax->characters;
  guard.AddCdata = ctxt->sax->cdataBlock;
  ctxt->_private = &guard;
  ctxt->sax->internalSubset = RefuseDoctype;
  ctxt->sax->externalSubset = nullptr;
  ctxt->sax->resolveEntity = nullptr;
  ctxt->sax->startElementNs = StartElementBounded;
  guard.Sink = sink;
  if (guard.EndElement) ctxt->sax->endElementNs = EndElementCounted;
  if (guard.AddText) ctxt->sax->characters = ctxt->sax->ignorableWhitespace = AddTextMeasured;
  if (guard.AddCdata) ctxt->sax->cdataBlock = AddCdataMeasured;
  guard.Source = source;
  if (sink) {
    // Every event that may come inside a coordinates element ends the
    // collection of its text first.
    if (ctxt->sax->comment == xmlSAX2Comment) ctxt->sax->comment = AddCommentCollected;
    if (ctxt->sax->processingInstruction == xmlSAX2ProcessingInstruction)
      ctxt->sax->processingInstruction = AddPiCollected;
    if (ctxt->sax->reference == xmlSAX2Reference) ctxt->sax->reference = AddReferenceCollected;
  }
  ctxt->sax->serror = SilentError;
  ctxt->sax->error = nullptr;
  ctxt->sax->warning = nullptr;
  ctxt->sax->fatalError = nullptr;
  ctxt->vctxt.error = nullptr;
  ctxt->vctxt.warning = nullptr;

  xmlParseDocument(ctxt);
  // A text still collected lies in an element never ended: the document is
  // not well-formed.
  if (guard.CollectedIn) {
    guard.Source = nullptr;
    DropCollected(guard);
    guard.Refused = true;
  }
  TDocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  bool ok = ctxt->wellFormed && !guard.Refused && ctxt->errNo == XML_ERR_OK;
  longestText = guard.LongestRun;
  xmlFreeParserCtxt(ctxt);
  if (!ok) return nullptr;
  return doc;
}

}  // namespace

}  // namespace marovel
