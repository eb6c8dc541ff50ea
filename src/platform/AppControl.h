#pragma once

namespace tessera {

// What the core asks of the running application itself: ending the process and
// clearing the web engine's cache of responses.
class AppControl {
  public:
    virtual ~AppControl() = default;

    // Ends the application with the exit status, after the main loop has finished the
    // work it is doing (the real implementation does not return to the caller's caller
    // for long; a double records the status and returns).
    virtual void quit(int status) = 0;

    // Starts emptying the web engine's cache of responses shared by all pages (memory
    // and disk cache of the application's website data). Cookies, local storage and
    // other website data stay. Returns at once; the clearing may end later.
    virtual void clearWebCache() = 0;
};

}  // namespace tessera
