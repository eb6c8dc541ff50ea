#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/MainLoop.h"
#include "view/View.h"

namespace tessera {

// Destroys windows and window containers on a later turn of the main loop.
//
// A window is usually closed by a command of its own page: the command runs inside the
// page's navigation decision, deep in the call stack of the very view being closed, and
// a nested wait for a script result may be running as well. So a closed view leaves the
// tree at once (nothing draws it or routes events to it any more) but is destroyed only
// once the current work has returned and no nested wait is running.
class ViewGraveyard {
  public:
    ViewGraveyard() = default;
    ~ViewGraveyard();
    ViewGraveyard(const ViewGraveyard&) = delete;
    ViewGraveyard& operator=(const ViewGraveyard&) = delete;

    // Takes the view out of its parent now and destroys it later.
    void bury(std::unique_ptr<View> view);
    // Destroys everything buried, unless a nested wait is running (then it tries again
    // shortly).
    void flush();
    size_t pending() const { return pending_.size(); }

  private:
    void schedule(std::chrono::milliseconds delay);

    std::vector<std::unique_ptr<View>> pending_;
    // A timer, not posted work: work posted from the main thread may run at once, inside
    // the very call that buried the view.
    Timer flushTimer_;
};

}  // namespace tessera
