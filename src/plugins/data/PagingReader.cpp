#include "plugins/data/PagingReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "plugins/data/File.h"
#include "util/BUtility.h"
#include "util/RegularFile.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

int32_t clampTo32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A read handle of its own for one reader call.
class ReadHandle {
  public:
    // Only a regular file is read, and a link at its place is not followed.
    explicit ReadHandle(const std::string& path) {
        if (Result<UniqueFd> fd = openRegularFile(path, O_RDONLY)) {
            fd_ = std::move(fd).value();
        }
    }

    bool isOpen() const { return fd_.isOpen(); }

    // Up to length bytes from start; fewer at the end of the file. The buffer never
    // grows beyond what the file holds, whatever length a page asks for.
    std::string readAt(int64_t start, int64_t length) const {
        std::string bytes;
        struct stat info {};
        if (length <= 0 || start < 0 || fstat(fd_.get(), &info) != 0 || start >= info.st_size) {
            return bytes;
        }
        bytes.resize(static_cast<size_t>(std::min<int64_t>(length, info.st_size - start)));
        size_t filled = 0;
        while (filled < bytes.size()) {
            ssize_t n = pread(fd_.get(), bytes.data() + filled, bytes.size() - filled,
                              static_cast<off_t>(start + static_cast<int64_t>(filled)));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            filled += static_cast<size_t>(n);
        }
        bytes.resize(filled);
        return bytes;
    }

  private:
    UniqueFd fd_;
};

// Whether the bytes decode as UTF-8. NUL is a character of its own there (GLib's
// validator stops at it), so the pieces between NULs are validated one by one.
bool decodesAsUtf8(std::string_view bytes) {
    size_t start = 0;
    while (true) {
        size_t nul = bytes.find('\0', start);
        std::string_view piece = bytes.substr(
            start, nul == std::string_view::npos ? std::string_view::npos : nul - start);
        if (!isValidUtf8(piece)) {
            return false;
        }
        if (nul == std::string_view::npos) {
            return true;
        }
        start = nul + 1;
    }
}

// Line feeds become HTML line breaks with an indent, as a book-style page shows them.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n') {
            out += "<br/>&nbsp;&nbsp;";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// 1. Chunks of 2 bytes or less are refused.
// 2. Going back moves over the chunk last read and one chunk more.
// 3. An empty file, or a start at or past its end, has nothing to read.
// 4. A percent start keeps at least three bytes to read.
// 5. The start is never negative.
// 6.-9. The chunk is read so that it decodes as UTF-8: first shortened at its end (a
//    character cut at the end is left for the next chunk), then started earlier (a start
//    inside a character), then started earlier and lengthened together.
// 10. The reader publishes where it stands.
// 11. The chunk becomes page text.
std::optional<std::string> readFilp(const std::string& path, ReaderState& state,
                                    ReaderDirection direction, int len) {
    if (len <= 2) {
        return std::nullopt;
    }
    int64_t offset = state.offset;
    if (direction == ReaderDirection::Previous) {
        if (state.offset == 0) {
            state.OS_offset = 0;
            return std::nullopt;
        }
        offset = offset - state.currentLength - len;
        state.offset = clampTo32(offset);
        offset = state.offset;
    }

    int64_t size = File::getFileLength(path);
    if (size == 0 || offset >= size) {
        return std::nullopt;
    }
    if (direction == ReaderDirection::Percent && size - offset <= 3) {
        offset = size - 3;
    }
    if (offset < 0) {
        offset = 0;
    }

    ReadHandle handle(path);
    if (!handle.isOpen()) {
        return std::nullopt;
    }

    std::optional<std::string> chunk;
    int64_t lastReadLength = 0;
    // One try: the bytes from start decode, and the reader moves past them. A try of no
    // bytes is not made: it would always decode and leave the reader where it stands.
    auto tryChunk = [&](int64_t start, int64_t length) {
        if (length <= 0) {
            return false;
        }
        std::string bytes = handle.readAt(start, length);
        lastReadLength = static_cast<int64_t>(bytes.size());
        if (!decodesAsUtf8(bytes)) {
            return false;
        }
        chunk = std::move(bytes);
        offset = start + lastReadLength;
        return true;
    };

    bool decoded = false;
    for (int shorter = 0; shorter < 6 && !decoded; ++shorter) {
        decoded = tryChunk(offset, static_cast<int64_t>(len) - shorter);
    }
    for (int back = 1; back <= 6 && !decoded && offset - back >= 0; ++back) {
        decoded = tryChunk(offset - back, len);
    }
    if (!decoded) {
        int64_t start = offset;
        int64_t length = len;
        for (int round = 0; round < 6 && !decoded; ++round) {
            start = std::max<int64_t>(start - 1, 0);
            for (int grow = 0; grow < 6 && !decoded; ++grow) {
                ++length;
                decoded = tryChunk(start, length);
            }
        }
    }

    state.offset = clampTo32(offset);
    state.currentLength = clampTo32(lastReadLength);
    state.OS_offset = state.offset;

    if (!chunk) {
        return std::string();
    }
    return BUtility::getTransferredString(withLineBreaks(*chunk)).value_or(std::string());
}

std::optional<std::string> readPercent(const std::string& path, ReaderState& state, int percent,
                                       int len) {
    int64_t size = File::getFileLength(path);
    state.offset = clampTo32(static_cast<int64_t>(percent) * size / 100);
    state.OS_offset = state.offset;
    return readFilp(path, state, ReaderDirection::Percent, len);
}

}  // namespace tessera
