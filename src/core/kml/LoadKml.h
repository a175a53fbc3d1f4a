// The road of a KML or KMZ file into the KML tree, shared by the window and
// the command-line front: extension test, KMZ extraction into the temporary
// folder, text decoding, reading, the messages of each failure, and the
// removal of the extracted file whatever happens.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "common/TaskMessage.h"
#include "common/WorkFeedback.h"
#include "convert/Iso8601.h"
#include "kml/KmlReader.h"
#include "kml/KmlTree.h"
#include "kml/TextDecode.h"

namespace marovel {

enum class TLoadStatus {
  Loaded,                // read; the tree may be empty
  NoItems,               // the root element had no content ("No items found.")
  NotValidXml,           // not XML, or the reading failed part-way
  CannotOpen,            // the text file could not be opened
  EncodingNotSupported,  // UTF-32 big-endian
  KmzFailed,             // the archive could not be unpacked (its messages were shown)
  NotKmlOrKmz,           // another extension: nothing was read, nothing shown
  Cancelled,             // the user stopped the reading: the tree is empty, "Loading cancelled."
};

// What loading needs of the world.
struct TLoadEnvironment {
  std::string TempFolder;  // with its trailing separator
  std::mt19937* Random = nullptr;
  TTimeContext Time;
  ITaskMessages* Messages = nullptr;
  IWorkFeedback* Feedback = nullptr;  // null: no feedback
  // The most bytes of the KML inflated from a KMZ, and of a document that
  // is read whole (see ReadKmlFile's WholeText: a long text, UTF-32
  // big-endian): a larger one is refused as not valid XML without being read;
  // a KMZ entry that declares or inflates to more fails with a CRC error.
  // Any other KML file is read a block at a time, whatever its size.
  uint64_t MaxDocumentSize = MaxDocumentBytes;
  // Reads a document loaded whole walking it while it is parsed (see
  // TKmlReadOptions::Streaming); a file read a block at a time always is.
  bool Streaming = true;
  // Whether the reading of a document of this many bytes tells its progress
  // and may be cancelled (ShowsLoadProgress; the tests lower it).
  bool (*ShowsProgress)(uint64_t documentBytes) = ShowsLoadProgress;
};

struct TLoadOutcome {
  TLoadStatus Status = TLoadStatus::NotKmlOrKmz;
  // The result code of the reading, when a reading took place.
  std::optional<TKmlReadResult> ReadResult;
  // True when the load failed (an error message was shown) or was cancelled.
  bool Failed() const {
    return Status != TLoadStatus::Loaded && Status != TLoadStatus::NoItems &&
           Status != TLoadStatus::NotKmlOrKmz;
  }
};

// Lower-cased extension of path, from its last "." on ("" without one).
std::string LowerExtension(const std::string& path);

// Loads the file at path into tree, which the caller has emptied. Shows the
// failure messages through env.Messages. The document of a KMZ is extracted
// into a temporary file that never has a name for longer than an instant, so
// nothing is left behind by a load that throws or a process that is killed.
// Only regular files are read: a FIFO or a device fails to open.
TLoadOutcome LoadKmlInto(const std::string& path, TKmlTree& tree, const TLoadEnvironment& env);

}  // namespace marovel
