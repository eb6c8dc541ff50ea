/*
 * Serves a line protocol on a Unix socket through which a client reads and operates the dialogs on
 * display. listen binds the socket, and onIncoming turns each accepted connection into a Session.
 * A Session loops through readLine, onLine, write and onWritten, with one operation pending at a
 * time. onLine passes the line to answer, which picks the newest screen from the ModalScreens and
 * returns the text to send back. All sessions share that one ModalScreens, and a Session leaves
 * sessions_ through endSession or when the automation is destroyed.
 */
#include "backends/gtk/DialogAutomation.h"

#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "backends/gtk/ModalScreens.h"

namespace tessera::gtk {

namespace {

// The backslash has to be escaped along with the control characters, or the text could not be read
// back: C:\temp is sent as C:\\temp, since a single backslash before the t would come back as a
// tab.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// No value when the text holds an escape other than the four the protocol knows.
std::optional<std::string> unescaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Reads left to right and consumes an escape as a pair, so two backslashes followed by t give
    // one backslash and a plain t, not a backslash and a tab.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps on to the letter of the escape. A text that ends in a lone backslash has none and
        // is refused.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// One client connection: reads a line, answers it, reads the next. Everything runs on
// the main context; the cancellable stops the pending read or write when the session
// ends, and completions that were cancelled touch nothing of it.
class DialogAutomation::Session {
  public:
    // Takes its own reference to the connection, which keeps it open after the "incoming" handler
    // returns. Lines end at the line feed alone, so a carriage return before it stays in the line
    // until onLine drops it.
    Session(DialogAutomation& owner, GSocketConnection* connection)
        : owner_(owner),
          connection_(retainGRef(connection)),
          input_(adoptGRef(
              g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection))))) {
        g_data_input_stream_set_newline_type(input_.get(), G_DATA_STREAM_NEWLINE_TYPE_LF);
    }

    // The connection closes once GIO has let go of it after the cancelled operation
    // (cancellable_ cancels it as the session goes).

    void readLine() {
        // The raw this pointer is the callback's data, so the session must keep its address while
        // the read is pending; sessions_ holds it by pointer for that reason.
        g_data_input_stream_read_line_async(input_.get(), G_PRIORITY_DEFAULT, cancellable_.get(),
                                            &Session::onLine, this);
    }

  private:
    static void onLine(GObject* source, GAsyncResult* result, gpointer data) {
        GErrorOut error;
        GUniqueString line(g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result,
                                                                nullptr, error.out()));
        // After a cancel the data may point to a session that is already deleted, so the error is
        // looked at before the pointer is used.
        auto* self = completionOwner<Session>(data, error.get());
        if (!self) {
            return;
        }
        if (!line) {
            // The client has gone (end of stream or a broken connection).
            self->owner_.endSession(self);
            return;
        }
        std::string command = line.get();
        // Lets a client end its lines with CR LF. Only one carriage return is dropped, and one
        // that belongs to an argument is not affected because it travels as the two characters \r.
        if (!command.empty() && command.back() == '\r') {
            command.pop_back();
        }
        self->write(adoptBytes(self->owner_.answer(command)));
    }

    static GUniquePtr<GBytes> adoptBytes(const std::string& text) {
        // g_bytes_new copies the text, so the temporary answer string may go while the write is
        // still running.
        return GUniquePtr<GBytes>(g_bytes_new(text.data(), text.size()));
    }

    // GIO keeps its own reference to the bytes while writing, so a cancelled write never
    // reads freed memory.
    void write(GUniquePtr<GBytes> bytes) {
        GOutputStream* output = g_io_stream_get_output_stream(G_IO_STREAM(connection_.get()));
        // Kept until the write completes, because onWritten needs the full size to see whether a
        // part is left over.
        pending_ = std::move(bytes);
        g_output_stream_write_bytes_async(output, pending_.get(), G_PRIORITY_DEFAULT,
                                          cancellable_.get(), &Session::onWritten, this);
    }

    static void onWritten(GObject* source, GAsyncResult* result, gpointer data) {
        GErrorOut error;
        gssize written =
            g_output_stream_write_bytes_finish(G_OUTPUT_STREAM(source), result, error.out());
        auto* self = completionOwner<Session>(data, error.get());
        if (!self) {
            return;
        }
        if (written < 0) {
            // endSession deletes self, so nothing may follow it but the return.
            self->owner_.endSession(self);
            return;
        }
        const gsize size = g_bytes_get_size(self->pending_.get());
        // A stream may take only part of the bytes. If 4 of 10 are written, the next write covers
        // the 6 from offset 4, and this repeats until the answer is out.
        if (static_cast<gsize>(written) < size) {
            self->write(GUniquePtr<GBytes>(g_bytes_new_from_bytes(
                self->pending_.get(), static_cast<gsize>(written), size - written)));
            return;
        }
        // The next command is read only once the whole answer has been sent, so answers to one
        // client keep the order of its commands and never mix. Lines sent ahead wait in the input
        // stream.
        self->pending_.reset();
        self->readLine();
    }

    // Outlives the session: the owner's destructor clears its sessions before its own members go.
    DialogAutomation& owner_;
    GRefPtr<GSocketConnection> connection_;
    GRefPtr<GDataInputStream> input_;
    OwnedCancellable cancellable_;
    // The part of the current answer that is still to be sent; null while a line is being read.
    GUniquePtr<GBytes> pending_;
};

// A path_ that isn't empty makes the destructor delete that file, so from here on listen must
// clear it if nothing gets bound.
DialogAutomation::DialogAutomation(ModalScreens& screens, std::string path)
    : screens_(screens), path_(std::move(path)) {}

Result<std::unique_ptr<DialogAutomation>> DialogAutomation::fromEnvironment(ModalScreens& screens) {
    const char* path = g_getenv(kEnvironmentVariable);
    // Both cases count as success with a null pointer inside, so a caller has to test the pointer
    // as well as the error. An empty value never reaches listen, which would report it as an
    // error.
    if (!path || !*path) {
        return std::unique_ptr<DialogAutomation>();
    }
    return listen(screens, path);
}

Result<std::unique_ptr<DialogAutomation>> DialogAutomation::listen(ModalScreens& screens,
                                                                   const std::string& path) {
    const std::string what = "cannot listen for dialog control on '" + path + "': ";
    if (path.empty()) {
        return Error{what + "no path given"};
    }
    // Checked before the object exists, so returning here cannot run the destructor and delete a
    // file that was there before.
    if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        return Error{what + "the file exists already"};
    }
    // make_unique cannot reach the private constructor. From this point an early return destroys
    // the object and so closes the listener.
    std::unique_ptr<DialogAutomation> automation(new DialogAutomation(screens, path));
    automation->service_ = adoptGRef(g_socket_service_new());
    auto address = adoptGRef(g_unix_socket_address_new(path.c_str()));
    GErrorOut error;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(automation->service_.get()), address.get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr,
                                       nullptr, error.out())) {
        // Nothing was bound: the destructor must not remove a file of that name.
        automation->path_.clear();
        return Error{what + error.message()};
    }
    // Whoever can connect can answer the application's dialogs: only its own user may.
    if (g_chmod(path.c_str(), 0600) != 0) {
        return Error{what + "cannot make the socket private"};
    }
    // Connected before control goes back to the main loop, so a client is not accepted without the
    // handler. The raw pointer stays valid when the unique_ptr is moved out, and the destructor
    // disconnects it.
    automation->incomingHandler_ =
        SignalConnection::connect(automation->service_.get(), "incoming",
                                  G_CALLBACK(&DialogAutomation::onIncoming), automation.get());
    g_socket_service_start(automation->service_.get());
    return automation;
}

DialogAutomation::~DialogAutomation() {
    if (service_) {
        // New clients are shut out first, then the sessions end and cancel their pending
        // operations, and the file goes last. Clearing sessions_ here, not with the members, keeps
        // owner_ usable for as long as a session exists.
        incomingHandler_.disconnect();
        g_socket_service_stop(service_.get());
        g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    }
    sessions_.clear();
    if (!path_.empty()) {
        g_unlink(path_.c_str());
    }
}

// The socket file is private already; the peer's user is checked as well, since a
// client could have connected before the file's mode was narrowed.
gboolean DialogAutomation::onIncoming(GSocketService*, GSocketConnection* connection, GObject*,
                                      gpointer data) {
    auto* self = static_cast<DialogAutomation*>(data);
    GErrorOut error;
    GRefPtr<GCredentials> credentials = adoptGRef(
        g_socket_get_credentials(g_socket_connection_get_socket(connection), error.out()));
    // -1 is also what GLib returns when it cannot tell the user. It matches no real user, so an
    // unknown peer is refused like a foreign one.
    uid_t peer = credentials ? g_credentials_get_unix_user(credentials.get(), nullptr)
                             : static_cast<uid_t>(-1);
    if (!credentials || peer != getuid()) {
        std::fprintf(stderr, "tessera: dialog control refused a peer of another user\n");
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        // TRUE ends the signal's emission: the connection has been dealt with, whether refused or
        // taken.
        return TRUE;
    }
    // Stored before the first read starts, since endSession finds the session in this vector.
    // Growth of the vector moves the pointers only, so the address given to GIO stays good.
    self->sessions_.push_back(std::make_unique<Session>(*self, connection));
    self->sessions_.back()->readLine();
    return TRUE;
}

// Deletes the session, usually while one of its own callbacks is running; the caller must not
// touch it afterwards.
void DialogAutomation::endSession(Session* session) {
    std::erase_if(sessions_,
                  [session](const std::unique_ptr<Session>& s) { return s.get() == session; });
}

std::string DialogAutomation::answer(const std::string& line) {
    // Only the first space splits the line: "type a b" gives the command "type" and the argument
    // "a b". With no space, npos makes the whole line the command.
    const size_t space = line.find(' ');
    const std::string command = line.substr(0, space);
    const bool hasArgument = space != std::string::npos;
    const bool takesArgument =
        command == "press" || command == "type" || command == "choose" || command == "set";
    const bool plain =
        command == "list" || command == "escape" || command == "tap-outside" || command == "where";
    // An argument must be there exactly when the command takes one. "press" alone and "list " with
    // a trailing space are both refused, while "press " passes with an empty argument.
    if (!(plain || takesArgument) || hasArgument != takesArgument) {
        return "error unknown command '" + escaped(line) +
               "' (list, press LABEL, type TEXT, choose PATH, set VALUE, escape, tap-outside or "
               "where)\n";
    }
    // Answered before a screen is looked up, so with nothing on display the client gets just the
    // closing "." and no error.
    if (command == "list") {
        return list();
    }
    std::optional<std::string> argument;
    if (takesArgument) {
        argument = unescaped(line.substr(space + 1));
        if (!argument) {
            // The faulty text is sent back escaped, so a\q appears as a\\q and the answer remains
            // one line.
            return "error bad escape in '" + escaped(line.substr(space + 1)) + "'\n";
        }
    }
    ModalScreen* screen = screens_.newest();
    if (!screen) {
        return "error no dialog is shown\n";
    }
    if (command == "where") {
        return escaped(screen->placement()) + "\n";
    }
    // The action may close the screen and destroy it: nothing of it is touched after.
    std::string refused;
    if (command == "escape") {
        refused = screen->escape();
    } else if (command == "tap-outside") {
        refused = screen->tapOutside();
    } else if (command == "press") {
        refused = screen->press(*argument);
    } else if (command == "type") {
        refused = screen->type(*argument);
    } else if (command == "choose") {
        refused = screen->choose(*argument);
    } else {
        // Only "set" is left here, because the check at the top has turned unknown commands away.
        refused = screen->set(*argument);
    }
    // An empty string from the screen means that the action was done; anything else is the reason
    // it was refused.
    return refused.empty() ? "ok\n" : "error " + escaped(refused) + "\n";
}

std::string DialogAutomation::list() const {
    std::string out;
    for (const ModalScreen* screen : screens_.shown()) {
        // Raw tabs and line feeds cannot occur inside a field, so a client can split on them. A
        // screen titled "Save" with the text "Sure?" and the labels "Yes" and "No" gives four
        // fields. Even a title of "." is followed by a tab, so it can't be taken for the closing
        // line.
        out += escaped(screen->title()) + '\t' + escaped(screen->text());
        for (const std::string& label : screen->labels()) {
            out += '\t' + escaped(label);
        }
        out += '\n';
    }
    return out + ".\n";
}

}  // namespace tessera::gtk
