// The lifting of recorded tracks' points (see TrackLifting.h) for a text that
// comes a piece at a time, cut anywhere: what the parser is to read goes out
// as soon as it is known, and only a construct cut by the end of a piece
// waits for the next.
//
// It lifts what LiftTrackPoints lifts, by the same rules, with one
// difference that gives the same tree: a track that turns out to have a
// when or coord child that may not be lifted keeps the points lifted so far,
// and that child and the ones after it are left to the parser; the walk
// reads them after the lifted ones (the mark comes first), into the same
// points. A comment of the text that could pass for a mark is changed so
// that it cannot (comments are not part of the tree). Markup that
// LiftTrackPoints would not take (a document that is not well-formed) ends
// the lifting: the rest goes to the parser as it is, which refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/Iso8601.h"
#include "kml/LiftedPoints.h"

namespace marovel {

class TTrackLifter {
 public:
  // maxDepth: the reader's depth limit; lifted gets the points;
  // textBytes: about how long the whole text is (the room the tracks'
  // points are given ahead is bounded by it).
  TTrackLifter(int maxDepth, const TTimeContext& context, TLiftedPoints& lifted,
               uint64_t textBytes);

  // Takes the next piece of the text and appends to out what the parser is
  // to read of it so far. With last, the piece ends the text: everything
  // held goes out.
  void Add(std::string_view piece, bool last, std::string& out);

 private:
  // What the bytes at the position are.
  enum class TMode : uint8_t {
    Markup,   // text, or the "<" of a construct
    Comment,  // inside a comment, up to "-->"
    Cdata,    // inside a CDATA section, up to "]]>"
    Pi,       // inside a processing instruction, up to "?>"
    Passing,  // everything goes out as it is
  };
  enum class TTrack : uint8_t { No, Lifting, Stopped };
  struct TOpen {
    size_t ScopeSize = 0;  // declarations in scope before its start tag
    TTrack Track = TTrack::No;
    bool Text = false;  // an element whose text the walk reads
  };
  struct TDeclaration {
    std::string Prefix;
    std::string Uri;
    bool Known = false;  // false for a value written with a reference
  };
  // What a construct cut by the end of the text so far needs.
  enum class TStep : uint8_t { Done, More };

  // Reads text from its start on; answers how much of it is done with.
  size_t Process(std::string_view text, bool last, std::string& out);
  TStep Construct(const char* lt, const char* end, bool last, std::string& out, const char*& next);
  TStep StartTag(const char* lt, const char* end, bool last, std::string& out, const char*& next);
  // Where the child named name whose content starts at tagEnd ends, when
  // its content may be lifted (read into content); null when it may not.
  TStep LiftableEnd(std::string_view name, const char* tagEnd, const char* end, bool last,
                    std::string_view& content, const char*& after);
  // Lifts the child at lt of the lifted track, whose content starts at
  // tagEnd, when that is a when or coord text of the common form closed by
  // its end tag (see TTrackPoints::ScanPlainWhen); false when it is not.
  bool LiftPlain(const char* lt, const char* tagEnd, const char* end, std::string_view name,
                 bool when, std::string& out, const char*& next);
  TStep ClosedBy(std::string_view name, const char* textEnd, const char* end,
                 const char*& after) const;
  // The points of the track on top, for its child at lt (the first makes
  // them, and puts the mark in its place).
  TTrackPoints& Lift(const char* lt, std::string& out);
  // The track on top is no longer lifted from at (its end, or a child that
  // may not be lifted).
  void EndLifting(const char* at, std::string& out);
  void Emit(const char* p, const char* end, std::string& out);
  void Pass(const char* p, const char* end, std::string& out);
  // The text from lt to end goes as it is, unread: Done, with next at end.
  TStep PassRest(const char* lt, const char* end, std::string& out, const char*& next);
  const TDeclaration* LookUp(std::string_view prefix) const;

  int MaxDepth_;
  const TTimeContext& Context_;
  TLiftedPoints& Lifted_;
  uint64_t TextBytes_;
  std::string In_;              // text held: a construct the last piece cut
  size_t Wanted_ = 0;           // held bytes to wait for before trying it again
  uint64_t Consumed_ = 0;       // bytes of the text done with before Base_
  const char* Base_ = nullptr;  // the start of the text being read
  std::vector<std::pair<std::string_view, std::string_view>> Declared_;  // by the tag read
  TMode Mode_ = TMode::Markup;
  std::vector<TDeclaration> Scope_;
  std::vector<TOpen> Open_;
  size_t OpenTracks_ = 0;    // open tracks, lifting or not
  size_t OpenTexts_ = 0;     // open elements whose text the walk reads
  bool Lifting_ = false;     // the children of a track are being lifted
  size_t Track_ = 0;         // its entry in Lifted_.Tracks, when it has one
  bool HasPoints_ = false;   // it has one
  uint64_t TrackStart_ = 0;  // where its first lifted child starts in the text
  uint64_t Room_ = 0;        // the room its points were given
  uint64_t RoomLeft_;        // what the tracks may yet take ahead
  // After a lifted child: the blanks that follow it, which go only when
  // anything but a lifted child comes next.
  bool AfterLifted_ = false;
  bool GapOut_ = false;  // the gap held more than blanks: it went out
  std::string Gap_;
  // The names of the last when and coord lifted from the track, written
  // without attributes or blanks.
  std::string WhenName_, CoordName_;
  std::string Joined_;  // a child's content read around references and comments
};

}  // namespace marovel
