#include "kml/KmlParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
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

// Builds the element as usual unless it is nested deeper than allowed.
void StartElementBounded(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                         const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                         int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  TParseGuard& guard = GuardOf(ctx);
  // nameNr counts the open ancestors of this element.
  if (ctxt->nameNr + 1 > guard.MaxDepth) {
    guard.Refused = true;
    xmlStopParser(ctxt);
    return;
  }
  guard.BuildElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                     nbDefaulted, attributes);
  if (IsTextElementName(reinterpret_cast<const char*>(localname))) ++guard.OpenTexts;
}

void EndElementCounted(void* ctx, const xmlChar* localname, const xmlChar* prefix,
                       const xmlChar* uri) {
  TParseGuard& guard = GuardOf(ctx);
  if (guard.OpenTexts != 0 && IsTextElementName(reinterpret_cast<const char*>(localname)))
    --guard.OpenTexts;
  guard.EndElement(ctx, localname, prefix, uri);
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
  guard.AddText(ctx, ch, len);
}

void AddCdataMeasured(void* ctx, const xmlChar* ch, int len) {
  MeasureRun(ctx, len);
  GuardOf(ctx).AddCdata(ctx, ch, len);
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
                     size_t& longestText, TLiftedPoints* lifted) {
  longestText = 0;
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  // The bounds are checked on what is left after the lifting, which takes
  // only elements within them.
  std::string lighter;
  std::string_view parsed = text;
  if (lifted && LiftTrackPoints(text, maxDepth, context, lighter, *lifted)) parsed = lighter;
  if (!MarkupWithinBounds(parsed)) return nullptr;
  SetUpLibxml2();
  // Some failures (running out of memory among them) are printed through
  // libxml2's generic handler rather than the parser's: the reader's result
  // says everything, so nothing is printed. The handler is the calling
  // thread's own.
  xmlSetGenericErrorFunc(nullptr, SilentGenericError);
  xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(parsed.data(), static_cast<int>(parsed.size()));
  if (!ctxt) return nullptr;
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
  if (guard.EndElement) ctxt->sax->endElementNs = EndElementCounted;
  if (guard.AddText) ctxt->sax->characters = ctxt->sax->ignorableWhitespace = AddTextMeasured;
  if (guard.AddCdata) ctxt->sax->cdataBlock = AddCdataMeasured;
  ctxt->sax->serror = SilentError;
  ctxt->sax->error = nullptr;
  ctxt->sax->warning = nullptr;
  ctxt->sax->fatalError = nullptr;
  ctxt->vctxt.error = nullptr;
  ctxt->vctxt.warning = nullptr;

  xmlParseDocument(ctxt);
  TDocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  bool ok = ctxt->wellFormed && !guard.Refused && ctxt->errNo == XML_ERR_OK;
  longestText = guard.LongestRun;
  xmlFreeParserCtxt(ctxt);
  if (!ok) return nullptr;
  return doc;
}

}  // namespace marovel
