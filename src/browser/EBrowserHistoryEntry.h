#pragma once

#include <string>

namespace tessera {

// One page of a window's history: its address, and whether showing it again means
// deciphering its file and loading the text (pages of obfuscated widgets opened by the
// system) or just loading the address (links followed inside a page).
class EBrowserHistoryEntry {
  public:
    // initWithUrl:obfValue:
    EBrowserHistoryEntry(std::string url, bool obfValue);

    std::string mUrl;
    bool mIsObf = false;
};

}  // namespace tessera
