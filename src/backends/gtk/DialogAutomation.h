#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>
#include <vector>

#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Result.h"

namespace tessera::gtk {

class ModalScreens;

// Lets end-to-end tests drive the real modal dialogs and screens of a running
// application (alerts, pickers, composers). When the environment variable
// TESSERA_DIALOG_CONTROL names a path, the runner listens on a Unix socket there
// (readable and writable by its own user only; peers of other users are turned away).
// Each line a client writes is one command and gets its answer:
//
//   list          one line per dialog or screen on display, oldest first: its title, its
//                 text and the labels of its buttons and then of its rows, separated by
//                 tabs; then a line holding only "."
//   press LABEL   presses the button, or taps the row, of that label of the newest one,
//                 as a click does, so it answers the page: "ok", or "error" and the reason
//   type TEXT     puts the text into the text field of the newest one
//   choose PATH   chooses the file or folder in the newest one, where it chooses files
//   set VALUE     sets the value of the newest one, where it holds one (a date, a time)
//   escape        does what the Escape key does to the newest one
//   tap-outside   taps beside the newest one: a popover closes with its cancel answer
//   where         how the newest one is shown: "window", "popover X Y W H" with the
//                 rectangle the popover points at (in its view's coordinates), or
//                 "in the page"
//
// Texts are escaped in both directions: backslash, tab, line feed and carriage return
// are written \\, \t, \n and \r. Without the variable nothing listens.
class DialogAutomation {
  public:
    static constexpr const char* kEnvironmentVariable = "TESSERA_DIALOG_CONTROL";

    // Starts listening on the socket the environment names; no automation (a null
    // pointer) when the variable is unset or empty.
    static Result<std::unique_ptr<DialogAutomation>> fromEnvironment(ModalScreens& screens);
    // Listens on a new socket at the path. An existing file there is left alone and
    // reported as an error.
    static Result<std::unique_ptr<DialogAutomation>> listen(ModalScreens& screens,
                                                            const std::string& path);

    ~DialogAutomation();
    DialogAutomation(const DialogAutomation&) = delete;
    DialogAutomation& operator=(const DialogAutomation&) = delete;

    // The answer to one command line (given without its line end), as the socket sends
    // it: one or more lines, each ended by a line feed.
    std::string answer(const std::string& line);

  private:
    class Session;

    DialogAutomation(ModalScreens& screens, std::string path);
    static gboolean onIncoming(GSocketService* service, GSocketConnection* connection,
                               GObject* source, gpointer data);
    void endSession(Session* session);

    std::string list() const;

    ModalScreens& screens_;
    std::string path_;
    GRefPtr<GSocketService> service_;
    SignalConnection incomingHandler_;
    std::vector<std::unique_ptr<Session>> sessions_;
};

}  // namespace tessera::gtk
