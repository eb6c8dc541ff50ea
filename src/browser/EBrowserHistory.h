#pragma once

#include <vector>

#include "browser/EBrowserHistoryEntry.h"

namespace tessera {

// The navigation history of one window of an obfuscated widget. Its pages are loaded
// from deciphered text, which the page view's own back and forward list cannot return
// to, so the window keeps the addresses itself.
//
// Invariant: -1 <= mCurIndex < size, and mCurIndex is -1 exactly when it is empty.
class EBrowserHistory {
  public:
    EBrowserHistory();

    // Moves the current index one up, puts the entry there and drops every entry after
    // it: adding a page discards the forward part of the history.
    void addHisEntry(EBrowserHistoryEntry entry);
    // Step 0 is the current entry, 1 the next one, -1 the previous one; nullptr when
    // there is none, and for every other step.
    const EBrowserHistoryEntry* hisEntryByStep(int step) const;
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;

    int count() const { return static_cast<int>(mHisEntryArray.size()); }

    std::vector<EBrowserHistoryEntry> mHisEntryArray;
    int mCurIndex = -1;
};

}  // namespace tessera
