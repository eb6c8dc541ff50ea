/*
 * Opens regular files and reads them whole, handing failures back as messages in a Result.
 * readRegularFile chains the two steps: openRegularFile yields a UniqueFd, which closes the
 * descriptor on return, and readToSizeAtOpen reads through it. A caller that passes its own
 * descriptor to readToSizeAtOpen still has to close it.
 */
#include "util/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tessera {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    return std::exchange(fd_, -1);
}

void UniqueFd::reset() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

// 1. Opened without blocking (a FIFO without a writer would otherwise hold the main
//    thread) and, when asked, without following a link at the last component.
// 2. Only a regular file is kept; the blocking mode is restored for it.
Result<UniqueFd> openRegularFile(const std::string& path, int flags, LastLink links,
                                 mode_t createMode) {
    int extra = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LastLink::Refuse) {
        extra |= O_NOFOLLOW;
    }
    UniqueFd fd(open(path.c_str(), flags | extra, createMode));
    if (!fd.isOpen()) {
        int error = errno;
        if (error == ELOOP && links == LastLink::Refuse) {
            return Error{"a link stands where the file should be"};
        }
        // Opening a FIFO for writing without blocking gives ENXIO while it has no reader; a socket
        // gives it too.
        if (error == ENXIO) {
            return Error{"it is not a regular file"};
        }
        return Error{std::strerror(error)};
    }
    struct stat info {};
    // Asking the descriptor rather than the path means the file judged is the file opened, even if
    // the path is renamed meanwhile.
    if (fstat(fd.get(), &info) != 0) {
        return Error{std::strerror(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return Error{"it is a folder"};
    }
    if (!S_ISREG(info.st_mode)) {
        return Error{"it is not a regular file"};
    }
    int status = fcntl(fd.get(), F_GETFL);
    if (status == -1 || fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1) {
        return Error{std::strerror(errno)};
    }
    return fd;
}

Result<std::string> readToSizeAtOpen(int fd, size_t limit) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        return Error{std::strerror(errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return Error{"it is not a regular file"};
    }
    // The size is fixed here: a file of 10000 bytes with a limit of 4096 gives a 4096-byte buffer,
    // and a reported size of 0 gives an empty text without a read.
    std::string bytes(std::min(static_cast<size_t>(info.st_size), limit), '\0');
    size_t filled = 0;
    while (filled < bytes.size()) {
        // pread leaves the descriptor's own offset alone and starts at byte 0 wherever that offset
        // stands.
        ssize_t n =
            pread(fd, bytes.data() + filled, bytes.size() - filled, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Error{std::strerror(errno)};
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    // A file that shrank meanwhile gives what it still held.
    bytes.resize(filled);
    return bytes;
}

Result<std::string> readRegularFile(const std::string& path, LastLink links) {
    Result<UniqueFd> fd = openRegularFile(path, O_RDONLY, links);
    if (!fd) {
        return Error{fd.error()};
    }
    return readToSizeAtOpen(fd->get());
}

}  // namespace tessera
