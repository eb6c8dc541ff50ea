/*
 * Stores a page's address, moved in, together with its flag.
 */
#include "browser/EBrowserHistoryEntry.h"

#include <utility>

namespace tessera {

EBrowserHistoryEntry::EBrowserHistoryEntry(std::string url, bool obfValue)
    : mUrl(std::move(url)), mIsObf(obfValue) {}

}  // namespace tessera
