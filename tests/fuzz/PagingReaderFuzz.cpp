// The paging reader's UTF-8 boundary repair. The input is a short script and a file: the
// first byte sets the chunk length, the second a percent (0 to 255), the next six the steps (next,
// previous or percent); the rest is the file. Every chunk of a text file must be text,
// and the reader must stay within the file.

#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzFiles.h"
#include "plugins/data/PagingReader.h"
#include "util/TextCoding.h"

namespace {

constexpr size_t kHeader = 8;

const std::string& filePath() {
    static const std::string path = tessera::fuzzing::workFolder() / "book.txt";
    return path;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "paging reader: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tessera;
    if (size < kHeader) {
        return 0;
    }
    std::string_view file(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
    if (!g_file_set_contents(filePath().c_str(), file.data(), static_cast<gssize>(file.size()),
                             nullptr)) {
        std::abort();
    }
    const int len = data[0];
    // A percent above 100 lands past the end of the file, and the reader stays there.
    const int percent = data[1];
    // A file of text whose every piece between NULs decodes is read in chunks that decode.
    bool text = true;
    for (size_t start = 0; start <= file.size();) {
        size_t nul = file.find('\0', start);
        size_t end = nul == std::string_view::npos ? file.size() : nul;
        text = text && isValidUtf8(file.substr(start, end - start));
        start = end + 1;
    }

    const bool plain = file.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos;

    ReaderState state;
    for (size_t step = 2; step < kHeader; ++step) {
        std::optional<std::string> chunk;
        switch (data[step] % 3) {
            case 0:
                chunk = readFilp(filePath(), state, ReaderDirection::Next, len);
                break;
            case 1:
                chunk = readFilp(filePath(), state, ReaderDirection::Previous, len);
                break;
            default:
                chunk = readPercent(filePath(), state, percent, len);
                break;
        }
        if (chunk && !isValidUtf8(*chunk)) {
            fail("a chunk is not text");
        }
        // Only carriage returns and NULs drop out of a chunk; a chunk of other text that
        // comes back empty was not repaired.
        if (text && plain && chunk && chunk->empty() && len > 8 && state.currentLength > 0) {
            fail("a chunk of a text file did not decode");
        }
        if (state.offset < 0 ||
            (percent <= 100 && (state.offset > static_cast<int64_t>(file.size()) ||
                                state.OS_offset != state.offset))) {
            fail("the reader left the file");
        }
    }
    return 0;
}
