#pragma once

#include <functional>

namespace tessera::gtk {

// Waiting for a script result spins a nested main loop. While one runs, events from
// the page views (navigation decisions, load notifications) are held and replayed in
// their order once the outermost wait has ended, so core code never re-enters itself
// and never destroys a view that is being evaluated.
class NestedWait {
  public:
    NestedWait();
    ~NestedWait();
    NestedWait(const NestedWait&) = delete;
    NestedWait& operator=(const NestedWait&) = delete;

    static int depth();
    // Runs the event now, or after the outermost wait when one is running.
    static void runOrDefer(std::function<void()> event);
};

}  // namespace tessera::gtk
