#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera::testing {

// Collects the console lines written while it exists instead of printing them, and
// restores standard error afterwards.
class ConsoleCapture {
  public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // How many lines contain the text.
    size_t countContaining(std::string_view text) const;
    // Whether any line contains the text.
    bool contains(std::string_view text) const { return countContaining(text) > 0; }
    void clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace tessera::testing
