#include "browser/StatementBatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/BridgeScript.h"
#include "bridge/BridgeStatements.h"
#include "browser/EBrowserView.h"
#include "doubles/TestPlatform.h"

namespace tessera {
namespace {

using testing::FakeWebContent;
using Statement = StatementBatcher::Statement;

constexpr const char* kDefineToken =
    "Object.defineProperty(window,'__uexPageToken',{value:'T1',configurable:true,"
    "enumerable:false,writable:false});";

std::string caught(const std::string& text) {
    return "try{" + text + "\n}catch(e){setTimeout(function(){throw e;});}\n";
}

TEST(StatementBatch, ComposesOneScriptInOrderWithAScopePerStatementAndPage) {
    struct Case {
        const char* name;
        std::vector<Statement> statements;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, ""},
        {"one unbound statement goes as it is", {{"", "a()"}}, "a()"},
        {"one bound statement keeps its exception uncaught",
         {{"T1", "a()"}},
         "if(window.__uexPageToken==='T1'){\na()\n}\n"},
        {"several each keep their own scope",
         {{"", "a()"}, {"", "b()"}},
         caught("a()") + caught("b()")},
        {"one test per run of a page's statements",
         {{"", "a()"}, {"T1", "b()"}, {"T1", "c()"}, {"T2", "d()"}, {"", "e()"}},
         caught("a()") + "if(window.__uexPageToken==='T1'){\n" + caught("b()") + caught("c()") +
             "}\nif(window.__uexPageToken==='T2'){\n" + caught("d()") + "}\n" + caught("e()")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatementBatcher::compose(c.statements), c.script) << c.name;
    }
}

class Batcher : public ::testing::Test {
  protected:
    testing::TestPlatform test;
    FakeWebContent page;
};

TEST_F(Batcher, ATurnsStatementsGoAsOneScriptOnTheNextTurn) {
    StatementBatcher batcher(page, &test.mainLoop);
    batcher.add("a()");
    batcher.add("b()");
    EXPECT_TRUE(page.statements().empty());
    EXPECT_EQ(test.mainLoop.pendingTimers(), 1u) << "one turn for the whole batch";
    test.mainLoop.advance(0);
    EXPECT_EQ(page.statements(), (std::vector<std::string>{caught("a()") + caught("b()")}));
    EXPECT_TRUE(batcher.empty());

    // An owner's flush point sends at once, and the turn then has nothing to send.
    batcher.add("c()");
    batcher.flush();
    EXPECT_EQ(page.statements().back(), "c()");
    EXPECT_EQ(test.mainLoop.pendingTimers(), 0u);
    test.mainLoop.advance(10);
    EXPECT_EQ(page.statements().size(), 2u);
}

TEST_F(Batcher, StatementsAreBoundToThePageTokenAfterItsDefinition) {
    StatementBatcher batcher(page, &test.mainLoop);
    batcher.add("before()");
    ASSERT_TRUE(batcher.setPageToken("T1"));
    batcher.add("bound()");
    EXPECT_FALSE(batcher.setPageToken("T1');evil('")) << "tokens are letters and digits";
    batcher.add("stillBound()");
    ASSERT_TRUE(batcher.setPageToken(""));
    batcher.add("after()");
    batcher.flush();
    EXPECT_EQ(page.statements(),
              (std::vector<std::string>{caught("before()") + caught(kDefineToken) +
                                        "if(window.__uexPageToken==='T1'){\n" + caught("bound()") +
                                        caught("stillBound()") + "}\n" + caught("after()")}));
}

TEST_F(Batcher, WhatIsLeftGoesWhenTheBatcherDoesAndNothingWithoutALoopWaits) {
    {
        StatementBatcher batcher(page, &test.mainLoop);
        batcher.add("onTerminate()");
    }
    EXPECT_EQ(page.statements(), (std::vector<std::string>{"onTerminate()"}));
    EXPECT_EQ(test.mainLoop.pendingTimers(), 0u);

    StatementBatcher immediate(page, nullptr);
    immediate.add("now()");
    EXPECT_EQ(page.statements().back(), "now()");
}

// A view whose page view wants batches sends them at the end of each navigation decision
// and each event, and before every evaluation for a result.
class BatchedView : public ::testing::Test {
  protected:
    void SetUp() override {
        auto content = std::make_unique<FakeWebContent>();
        content->setWantsStatementBatches(true);
        page = content.get();
        view = std::make_unique<EBrowserView>(Rect{0, 0, 320, 480}, nullptr, nullptr, nullptr,
                                              "root", F_EBRW_VIEW_TYPE_MAIN, std::move(content));
        page->setCurrentUrl("file://" + test.home() + "/index.html");
    }

    testing::TestPlatform test;
    ScopedBridgeScriptOverride script{std::string("var uex={queue:{commands:[]}};")};
    FakeWebContent* page = nullptr;
    std::unique_ptr<EBrowserView> view;
};

TEST_F(BatchedView, StatementsWaitForTheNextFlushPoint) {
    view->evaluateScript("a()");
    view->evaluateScript("b()");
    EXPECT_TRUE(page->statements().empty());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("1+1"), "");
    EXPECT_EQ(page->statements(), (std::vector<std::string>{caught("a()") + caught("b()"), "1+1"}));

    page->simulateFinish();  // the page gets the bridge and a token
    page->clearStatements();
    view->evaluateScript("c()");
    page->requestNavigation("file://" + test.home() + "/next.html", NavigationType::LinkClicked);
    // The drain the decision sends goes with what was collected, before the answer.
    const std::vector<std::string> sent = page->statements();
    ASSERT_EQ(sent.size(), 1u);
    const size_t collected = sent[0].find(caught("c()"));
    const size_t drain = sent[0].find(kQueueDrain);
    ASSERT_NE(collected, std::string::npos) << sent[0];
    ASSERT_NE(drain, std::string::npos) << sent[0];
    EXPECT_LT(collected, drain);
}

TEST_F(BatchedView, AFinishedPageHearsItsTokenBridgeAndLoadEventInOneScript) {
    page->simulateFinish();
    ASSERT_EQ(page->statements().size(), 1u);
    const std::string script = page->statements()[0];
    EXPECT_EQ(script.find("try{Object.defineProperty(window,'__uexPageToken'"), 0u) << script;
    EXPECT_NE(script.find("'){\ntry{var uex={queue:{commands:[]}};\n}"), std::string::npos);
    EXPECT_NE(script.find("try{window.uexOnload(0)\n}"), std::string::npos);
    EXPECT_TRUE(page->pageToken().empty()) << "the batcher binds, not the page view";
}

// The commands a page posts in one message answer in one script; a wrong token is refused
// for each of them.
TEST_F(BatchedView, TheCommandsOfOneMessageAnswerInOneScript) {
    page->simulateFinish();
    const std::string first = page->statements().at(0);
    const size_t at = first.find("value:'") + 7;
    const std::string token = first.substr(at, first.find('\'', at) - at);
    ASSERT_FALSE(token.empty());
    page->clearStatements();

    page->client()->didReceiveCommandMessages(
        token, {"uex://uexTessera.getPlatform", "uex://uexTessera.getPlatform"});
    const std::vector<std::string> sent = page->statements();
    ASSERT_EQ(sent.size(), 1u);
    const size_t one = sent[0].find("uexTessera.cbGetPlatform(");
    ASSERT_NE(one, std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find("uexTessera.cbGetPlatform(", one + 1), std::string::npos) << sent[0];

    page->clearStatements();
    page->client()->didReceiveCommandMessages(
        "0000", {"uex://uexTessera.getPlatform", "uex://uexTessera.getPlatform"});
    test.mainLoop.advance(0);
    EXPECT_TRUE(page->statements().empty());
}

}  // namespace
}  // namespace tessera
