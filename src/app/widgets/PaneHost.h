// What a pane of the main window asks of the window around it: where the
// core's messages are shown and how long work is signalled.
#pragma once

namespace marovel {

class ITaskMessages;
class IWorkFeedback;

class IPaneHost {
 public:
  virtual ITaskMessages& Messages() = 0;
  virtual IWorkFeedback& Feedback() = 0;

 protected:
  ~IPaneHost() = default;
};

}  // namespace marovel
