// What long-running core work asks of the window while it runs: the busy
// cursor, the "Please wait..." panel, one round of pending events, and the
// commands that must not start while it runs. The defaults do nothing, which
// is what the command-line front and the tests want.
#pragma once

#include <cstddef>
#include <cstdint>

namespace marovel {

class IWorkFeedback {
 public:
  virtual ~IWorkFeedback() = default;
  virtual void SetBusyCursor(bool /*busy*/) {}
  virtual void ShowWaitPanel() {}
  virtual void ProcessEvents() {}
  // Disables (and enables again) the commands that would start other work on
  // the same data while this runs: Open, Save and the tree's menu commands.
  virtual void SetActionsEnabled(bool /*enabled*/) {}
  // How far the reading of a big document has come: done of total bytes,
  // told now and then while it runs (see ShowsLoadProgress). Answers false
  // when the user asked to stop it: the reading then ends as cancelled.
  virtual bool ShowProgress(uint64_t /*done*/, uint64_t /*total*/) { return true; }
};

// A feedback that does nothing.
IWorkFeedback& NoFeedback();

// The kinds of long work, by how many nodes make the wait panel worth it.
enum class TWorkKind {
  Build,   // reading, converting, saving, deleting: over 300 nodes or points
  Unfold,  // expanding or contracting trees: over 1000 nodes
};

// Whether work of this kind over this many nodes or points shows the
// "Please wait..." panel. The one place the program decides it.
bool ShowsWaitPanel(TWorkKind kind, size_t nodes);

// Whether reading a document of this many bytes (a KML file, or the KML
// member of a KMZ) tells its progress: over 100 MB.
inline bool ShowsLoadProgress(uint64_t documentBytes) {
  return documentBytes > 100'000'000;
}

// Asks a busy scope for the busy cursor alone: for work inside a command
// (decoding a file's text) that leaves the actions and the events to it.
struct TBusyCursorOnly {};

// The one busy protocol of every long command: busy cursor and the actions
// disabled for the scope's life; the wait panel when asked for; one round of
// pending events so that all of it is drawn before the work starts. The
// cursor goes back to the default shape and the actions are enabled again
// whatever way the scope ends. The window's idle handler hides the panel.
class TBusyScope {
 public:
  TBusyScope(IWorkFeedback& feedback, bool showWaitPanel);
  // The wait panel as ShowsWaitPanel decides it.
  TBusyScope(IWorkFeedback& feedback, TWorkKind kind, size_t nodes)
      : TBusyScope(feedback, ShowsWaitPanel(kind, nodes)) {}
  // The busy cursor only.
  TBusyScope(IWorkFeedback& feedback, TBusyCursorOnly);
  ~TBusyScope();
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  IWorkFeedback& Feedback_;
  bool ActionsDisabled_ = true;  // enabled again at the end
};

}  // namespace marovel
