/*
 * Redirects the console sink into a list of lines; the sink's lambda holds this object's address,
 * so the destructor must unset it before the list goes.
 */
#include "doubles/ConsoleCapture.h"

#include "util/Log.h"

namespace tessera::testing {

ConsoleCapture::ConsoleCapture() {
    setConsoleSink([this](std::string_view line) { lines_.emplace_back(line); });
}

ConsoleCapture::~ConsoleCapture() {
    setConsoleSink(nullptr);
}

size_t ConsoleCapture::countContaining(std::string_view text) const {
    size_t count = 0;
    for (const std::string& line : lines_) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace tessera::testing
