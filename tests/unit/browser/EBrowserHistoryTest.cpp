/*
 * Checks a page history as a list with a current index: adding cuts off what lies ahead, and moves
 * or lookups past either end change nothing or find nothing.
 */
#include "browser/EBrowserHistory.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

std::vector<std::string> urls(const EBrowserHistory& history) {
    std::vector<std::string> list;
    for (const EBrowserHistoryEntry& entry : history.mHisEntryArray) {
        list.push_back(entry.mUrl);
    }
    return list;
}

TEST(BrowserHistory, AddingAPageDropsTheForwardPart) {
    EBrowserHistory history;
    for (const char* url : {"a", "b", "c"}) {
        history.addHisEntry(EBrowserHistoryEntry(url, true));
    }
    // Two steps back from c make a current, at index 0. Adding d then removes b and c and becomes
    // current at index 1.
    history.goBack();
    history.goBack();
    EXPECT_FALSE(history.canGoBack());
    EXPECT_EQ(history.hisEntryByStep(1)->mUrl, "b");
    history.addHisEntry(EBrowserHistoryEntry("d", false));

    EXPECT_EQ(urls(history), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(history.mCurIndex, 1);
    EXPECT_EQ(history.hisEntryByStep(0)->mUrl, "d");
    EXPECT_FALSE(history.hisEntryByStep(0)->mIsObf);
    EXPECT_FALSE(history.canGoForward());
    EXPECT_EQ(history.hisEntryByStep(-1)->mUrl, "a");
    // Steps count from the current index, so 2 asks for index 3 and -2 for index -1; both give
    // null instead of the nearest entry.
    EXPECT_EQ(history.hisEntryByStep(2), nullptr);
    EXPECT_EQ(history.hisEntryByStep(-2), nullptr);
}

TEST(BrowserHistory, EmptyAndSingleHistoriesGoNowhere) {
    EBrowserHistory history;
    history.goBack();
    history.goForward();
    // An empty history has index -1, and moving in it must leave that alone.
    EXPECT_EQ(history.mCurIndex, -1);
    EXPECT_FALSE(history.canGoBack());
    EXPECT_FALSE(history.canGoForward());
    for (int step : {-1, 0, 1}) {
        EXPECT_EQ(history.hisEntryByStep(step), nullptr) << step;
    }

    history.addHisEntry(EBrowserHistoryEntry("only", true));
    history.goBack();
    history.goForward();
    EXPECT_EQ(history.mCurIndex, 0);
    EXPECT_EQ(history.hisEntryByStep(-1), nullptr);
    EXPECT_EQ(history.hisEntryByStep(1), nullptr);
    EXPECT_EQ(history.hisEntryByStep(0)->mUrl, "only");
}

}  // namespace
}  // namespace tessera
