/*
 * Keeps the pages as one list with a current index: going back or forward moves only the index,
 * and stays put at either end.
 */
#include "browser/EBrowserHistory.h"

#include <utility>

namespace tessera {

EBrowserHistory::EBrowserHistory() {
    mHisEntryArray.reserve(20);
}

void EBrowserHistory::addHisEntry(EBrowserHistoryEntry entry) {
    // With A, B, C and index 0, adding D makes the index 1, erases B and C and leaves A, D. In an
    // empty history -1 becomes 0 and nothing is erased.
    ++mCurIndex;
    mHisEntryArray.erase(mHisEntryArray.begin() + mCurIndex, mHisEntryArray.end());
    mHisEntryArray.push_back(std::move(entry));
}

const EBrowserHistoryEntry* EBrowserHistory::hisEntryByStep(int step) const {
    if (step < -1 || step > 1 || mCurIndex < 0) {
        return nullptr;
    }
    int index = mCurIndex + step;
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return &mHisEntryArray[static_cast<size_t>(index)];
}

void EBrowserHistory::goBack() {
    if (canGoBack()) {
        --mCurIndex;
    }
}

void EBrowserHistory::goForward() {
    if (canGoForward()) {
        ++mCurIndex;
    }
}

bool EBrowserHistory::canGoBack() const {
    return mCurIndex > 0;
}

bool EBrowserHistory::canGoForward() const {
    return mCurIndex >= 0 && mCurIndex + 1 < count();
}

}  // namespace tessera
