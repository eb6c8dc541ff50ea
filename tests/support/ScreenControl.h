#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessera::testing {

// A client of the runner's socket for driving its dialogs and modal screens
// (TESSERA_DIALOG_CONTROL).
class ScreenControl {
  public:
    explicit ScreenControl(const std::string& path) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // A path as long as the array is refused as well, because the terminating null must fit;
        // the object then stays unconnected.
        if (path.size() >= sizeof address.sun_path) {
            return;
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ScreenControl() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same descriptor twice.
    ScreenControl(const ScreenControl&) = delete;
    ScreenControl& operator=(const ScreenControl&) = delete;

    bool connected() const { return fd_ >= 0; }

    // Sends a command and returns its one-line answer ("" when none came).
    std::string command(const std::string& line) {
        if (!send(line)) {
            return {};
        }
        return readLine().value_or("");
    }

    // The dialogs on screen, one line each, oldest first ({"<no answer>"} on failure).
    std::vector<std::string> list() {
        std::vector<std::string> dialogs;
        if (!send("list")) {
            return {"<no answer>"};
        }
        while (std::optional<std::string> line = readLine()) {
            // Only the closing "." makes the list valid; if the answer breaks off earlier, the
            // dialogs read so far are dropped.
            if (*line == ".") {
                return dialogs;
            }
            dialogs.push_back(*line);
        }
        return {"<no answer>"};
    }

  private:
    bool send(const std::string& line) {
        const std::string text = line + "\n";
        // A partial write counts as failure.
        return fd_ >= 0 &&
               write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    std::optional<std::string> readLine() {
        while (true) {
            // Looks in pending_ first, since an earlier read may already have brought this line.
            if (size_t end = pending_.find('\n'); end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                return line;
            }
            pollfd fd = {fd_, POLLIN, 0};
            char buffer[4096];
            // Each read waits up to 10 seconds. A time-out, an error and a closed connection all
            // end in no line.
            ssize_t n = poll(&fd, 1, 10000) > 0 ? read(fd_, buffer, sizeof buffer) : -1;
            if (n <= 0) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<size_t>(n));
        }
    }

    int fd_ = -1;
    std::string pending_;
};

// The newest screen once the condition holds of the list (polled for up to 15 s: the
// socket tells no changes), "" when the list is empty then; the last list seen as one
// text when the time is up.
template <typename Condition>
std::string screenWhen(ScreenControl& control, Condition condition) {
    std::vector<std::string> screens;
    for (int i = 0; i < 150; ++i) {
        screens = control.list();
        if (condition(screens)) {
            return screens.empty() ? std::string() : screens.back();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string seen = "<timed out:";
    for (const std::string& screen : screens) {
        seen += " [" + screen + "]";
    }
    return seen + ">";
}

// The newest screen once its line begins with `start`.
inline std::string newestStarting(ScreenControl& control, const std::string& start) {
    return screenWhen(control, [&](const std::vector<std::string>& screens) {
        return !screens.empty() && screens.back().starts_with(start);
    });
}

}  // namespace tessera::testing
