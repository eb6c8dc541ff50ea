#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "util/Result.h"

namespace tessera {

// A file descriptor owned by one object; closed when replaced or destroyed.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    int release();
    void reset();

  private:
    int fd_ = -1;
};

// Whether a link standing at the last component of a path is followed when it is opened.
enum class LastLink { Refuse, Follow };

// Opens a regular file with the open(2) flags given (O_RDONLY, O_WRONLY, O_APPEND,
// O_CREAT, O_EXCL...). Devices, FIFOs, sockets and folders are refused, and opening never
// waits for the other end of a FIFO. With LastLink::Refuse a link standing at the last
// component is refused rather than followed (the places pages name are checked on their
// real paths, so a link appearing there later must not lead elsewhere). The error says
// why, never quoting the path.
Result<UniqueFd> openRegularFile(const std::string& path, int flags,
                                 LastLink links = LastLink::Refuse, mode_t createMode = 0666);

// Everything from the start of an open regular file (at most limit bytes), but never more
// than the size it had when the read began: a file that grows meanwhile cannot make the
// read endless.
Result<std::string> readToSizeAtOpen(int fd, size_t limit = SIZE_MAX);

// Reads a whole regular file (links followed); the error says why.
Result<std::string> readRegularFile(const std::string& path, LastLink links = LastLink::Follow);

}  // namespace tessera
