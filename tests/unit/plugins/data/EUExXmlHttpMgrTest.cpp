#include "plugins/data/EUExXmlHttpMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "HttpPluginTestSupport.h"
#include "doubles/RawHttpPeer.h"
#include "util/Settings.h"
#include "util/TextCoding.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::runLoopFor;
using testing::writeFile;

// Builds the expected event with the same escaping function the project provides, so texts can be
// given here in plain form. Status 1 stands for an answer and -1 for a failure.
std::string onData(int id, int status, const std::string& text) {
    return "if(uexXmlHttpMgr.onData!=null){uexXmlHttpMgr.onData(" + std::to_string(id) + "," +
           std::to_string(status) + ",'" + escapeScriptString(text) + "')}";
}

class XmlHttp : public testing::HttpPluginTest {
  protected:
    XmlHttp() : HttpPluginTest("uexXmlHttpMgr") {}

    // The cast holds because the constructor above asks the harness for exactly this plug-in.
    EUExXmlHttpMgr& manager() { return static_cast<EUExXmlHttpMgr&>(harness.plugin()); }

    // Sends the request and returns the text of its one event.
    std::string answer(const std::string& id) {
        // The test itself must have called send before; here the main loop runs until the event
        // appears. A second event for the id makes the count check fail.
        EXPECT_TRUE(waitForStatement("onData(" + id + ","));
        auto events = harness.page().statementsContaining({"onData(" + id + ","});
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? std::string() : events.front();
    }
};

TEST_F(XmlHttp, GetInAnyCaseSendsOnceAndReportsTheBodyWhateverTheStatus) {
    run("open", {"1", "GET", server.url("/echo?a=1"), "0"});
    run("setPostData", {"1", "0", "ignored", "x"});  // a GET takes no post data
    run("send", {"1"});
    // A request goes out once, so the repeated send is ignored, as the count of requests at the
    // server shows.
    run("send", {"1"});
    std::string event = answer("1");
    EXPECT_NE(event.find(R"("method":"GET")"), std::string::npos) << event;
    EXPECT_NE(event.find(R"("query":"a=1")"), std::string::npos) << event;
    EXPECT_EQ(server.requestsTo("/echo").size(), 1u);

    // An error page is an answer like any other.
    run("open", {"2", "get", server.url("/status/404"), "5000"});
    run("send", {"2"});
    EXPECT_EQ(answer("2"), onData(2, 1, "status 404 body"));
}

TEST_F(XmlHttp, SecondOpenWithTheSameIdIsRefusedAndKeepsTheFirst) {
    run("open", {"1", "get", server.url("/echo"), "0"});
    run("open", {"1", "post", server.url("/form"), "0"});
    // The refusal uses the data event of the same id with status -1, so it is cleared below before
    // the real answer is awaited.
    EXPECT_EQ(statements(), std::vector<std::string>{onData(1, -1, "对象已存在，不能重复创建")});
    harness.page().clearStatements();
    run("send", {"1"});
    EXPECT_NE(answer("1").find(R"("method":"GET")"), std::string::npos);
}

TEST_F(XmlHttp, BodyKeepsQuotesAndLosesLineBreaks) {
    // The length of 29 is given because the text contains a null byte before the final x; without
    // it the string would end there. The null byte is dropped along with the line breaks.
    server.serve("/text", std::string("it's \"quoted\"\r\nsecond\nthird\0x", 29), "text/plain");
    // FF FE is not valid UTF-8, so the page gets the text (null) with status 1, as an answer did
    // arrive.
    server.serve("/binary", std::string("\xff\xfe", 2));
    run("open", {"1", "get", server.url("/text"), "0"});
    run("send", {"1"});
    EXPECT_EQ(answer("1"), onData(1, 1, "it's \"quoted\"secondthirdx"));
    run("open", {"2", "get", server.url("/binary"), "0"});
    run("send", {"2"});
    EXPECT_EQ(answer("2"), "if(uexXmlHttpMgr.onData!=null){uexXmlHttpMgr.onData(2,1,'(null)')}");
}

TEST_F(XmlHttp, FormPostsAreUrlEncodedWithoutFilesAndMultipartWithThem) {
    run("open", {"1", "POST", server.url("/form"), "0"});
    run("setPostData", {"1", "0", "name", "a%20b%26c"});  // decoded once more
    run("setPostData", {"1", "0", "name", "x%20y"});      // replaces
    run("setPostData", {"1", "0", "lang", "中文"});
    // A file that does not exist is not added, so the request still counts as one without files
    // and stays URL-encoded.
    run("setPostData", {"1", "1", "missing", documents() + "/nothing.txt"});  // ignored
    run("send", {"1"});
    std::string plain = answer("1");
    EXPECT_NE(plain.find("application/x-www-form-urlencoded"), std::string::npos) << plain;
    EXPECT_NE(plain.find(R"("name":"x y")"), std::string::npos) << plain;
    EXPECT_NE(plain.find(R"("lang":"中文")"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("missing"), std::string::npos) << plain;

    std::string contents(70000, 'z');
    writeFile(documents() + "/up/report.txt", contents);
    run("open", {"2", "post", server.url("/form"), "0"});
    run("setPostData", {"2", "0", "title", "t"});
    run("setPostData", {"2", "1", "doc", documents() + "/up/report.txt"});
    run("send", {"2"});
    std::string multipart = answer("2");
    // Comparing the checksum shows that all 70000 bytes arrived unchanged, not merely the right
    // number of them.
    GUniqueString sum(g_compute_checksum_for_string(G_CHECKSUM_SHA256, contents.data(),
                                                    static_cast<gssize>(contents.size())));
    EXPECT_NE(multipart.find("multipart/form-data"), std::string::npos) << multipart;
    EXPECT_NE(multipart.find(R"("title":"t")"), std::string::npos) << multipart;
    EXPECT_NE(multipart.find(R"("filename":"report.txt")"), std::string::npos) << multipart;
    EXPECT_NE(multipart.find(R"("size":70000)"), std::string::npos) << multipart;
    EXPECT_NE(multipart.find(sum.get()), std::string::npos) << multipart;
}

TEST_F(XmlHttp, PutGoesOutAsPostButTakesNoPostData) {
    run("open", {"1", "put", server.url("/echo"), "0"});
    run("setPostData", {"1", "0", "a", "b"});
    run("send", {"1"});
    std::string event = answer("1");
    EXPECT_NE(event.find(R"("method":"POST")"), std::string::npos) << event;
    // The method becomes POST, yet the body is empty because setPostData took nothing for a
    // request opened with put.
    EXPECT_NE(event.find(R"("body":"")"), std::string::npos) << event;
}

// The raw text is the request's one send: the send a page makes afterwards must not post
// a second time.
TEST_F(XmlHttp, RawTextPostIsTheOnlySend) {
    run("open", {"1", "post", server.url("/echo"), "0"});
    // An empty field name marks the value as the raw body, and this call already posts it.
    run("setPostData", {"1", "0", "", "{\"k\":1}"});
    run("send", {"1"});
    std::string event = answer("1");
    // The quotes are escaped once by the server's JSON, and the backslashes are doubled when the
    // text is put into the script.
    EXPECT_NE(event.find(R"({\\"k\\":1})"), std::string::npos) << event;
    runLoopFor(300ms);
    EXPECT_EQ(server.requestsTo("/echo").size(), 1u);
    EXPECT_EQ(harness.page().statementsContaining({"onData(1,"}).size(), 1u);
}

// Post data needs all four arguments: a command short of the value adds nothing and,
// with an empty name, does not post an empty raw body in place of the form. A code of no
// type is ignored.
TEST_F(XmlHttp, PostDataShortOfAnArgumentAddsNothing) {
    run("open", {"1", "post", server.url("/echo"), "0"});
    const std::vector<std::vector<std::string>> ignored = {
        {}, {"1"}, {"1", "0"}, {"1", "0", ""}, {"1", "0", "name"}, {"1", "7", "name", "v"},
    };
    for (const std::vector<std::string>& args : ignored) {
        run("setPostData", args);
    }
    EXPECT_TRUE(statements().empty());
    EXPECT_TRUE(manager().httpDict.at("1")->canSend());
    run("send", {"1"});
    std::string event = answer("1");
    EXPECT_NE(event.find(R"("method":"POST")"), std::string::npos) << event;
    EXPECT_NE(event.find(R"("body":"")"), std::string::npos) << event;
    EXPECT_EQ(server.requestsTo("/echo").size(), 1u);
    // Without a time-out the request waits the default 20 s.
    run("open", {"2", "get", server.url("/echo")});
    EXPECT_EQ(manager().httpDict.at("2")->timeout(), 20s);
}

TEST_F(XmlHttp, TimeOutsAreWholeSecondsAndZeroMeansTwenty) {
    struct Case {
        const char* given;
        std::chrono::milliseconds expected;
    };
    // The milliseconds are divided by 1000 without rounding: 1500 gives 1 s, while 999 gives 0 and
    // so falls back to 20 s. Empty text and text that is no number also count as 0.
    for (const Case& c : {Case{"0", 20s}, Case{"", 20s}, Case{"abc", 20s}, Case{"1500", 1s},
                          Case{"999", 20s}, Case{"60000", 60s}}) {
        // The given text doubles as the id, so every case has its own entry in httpDict; one of
        // those ids is empty.
        run("open", {c.given, "get", server.url("/echo"), c.given});
        ASSERT_TRUE(manager().httpDict.count(c.given)) << c.given;
        EXPECT_EQ(manager().httpDict[c.given]->timeout(), c.expected) << c.given;
    }
    run("open", {"9", "get", server.url("/echo?delay=4000"), "1500"});
    run("send", {"9"});
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(answer("9"), onData(9, -1, ""));
    // The time-out is 1 s and the server waits 4 s, so an event within 3 s can only come from the
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST_F(XmlHttp, CloseAndCleanCancelTheRequestInFlight) {
    run("open", {"1", "get", server.url("/echo?delay=300"), "0"});
    run("send", {"1"});
    run("close", {"1"});
    run("open", {"2", "get", server.url("/echo?delay=300"), "0"});
    run("send", {"2"});
    manager().clean();
    // Both answers would be due after 300 ms, so the wait is long enough to catch an event from a
    // request that close or clean failed to cancel.
    runLoopFor(700ms);
    EXPECT_TRUE(harness.page().statementsContaining({"onData"}).empty());
    // The id is free again.
    run("open", {"1", "get", server.url("/echo"), "0"});
    run("send", {"1"});
    EXPECT_TRUE(waitForStatement("onData(1,1,"));
}

TEST_F(XmlHttp, UnreachableServerReportsFailure) {
    run("open", {"1", "get", "http://127.0.0.1:1/", "0"});
    run("send", {"1"});
    // Nothing is expected to listen on port 1; a failed connection reports -1 with empty text, the
    // same as a time-out.
    EXPECT_EQ(answer("1"), onData(1, -1, ""));
}

// A server that announces 2 GiB and sends as fast as it can is stopped at the reply
// limit (32 MiB unless set): the request fails, and the peer has written little more than
// the limit and what the socket buffers hold, not the whole body.
TEST_F(XmlHttp, AnEndlessBodyFailsAtTheReplyLimit) {
    testing::RawHttpPeer peer([](const std::string&, testing::RawHttpPeer::Connection& out) {
        out.write("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 2048 && out.write(block); ++i) {
        }
    });
    run("open", {"1", "get", peer.url("/huge"), "0"});
    run("send", {"1"});
    EXPECT_EQ(answer("1"), onData(1, -1, ""));
    EXPECT_LT(peer.bytesWritten(), Settings::kDefaultXmlHttpMaxReplyBytes + (64u << 20));
}

// Content decoding is counted on the decoded bytes: 64 KiB of gzip that would become
// 64 MiB fails the request, while a coded body within the limit arrives decoded.
TEST_F(XmlHttp, ACodedBodyIsBoundedByItsDecodedSize) {
    const std::string bomb = testing::gzipBytes(std::string(64u << 20, '\0'));
    const std::string small = testing::gzipBytes("small and coded");
    testing::RawHttpPeer peer([&](const std::string& head, testing::RawHttpPeer::Connection& out) {
        const std::string& body = head.find("/bomb") != std::string::npos ? bomb : small;
        out.write("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    });
    ASSERT_LT(bomb.size(), 256u << 10);
    run("open", {"1", "get", peer.url("/bomb"), "0"});
    run("send", {"1"});
    EXPECT_EQ(answer("1"), onData(1, -1, ""));
    run("open", {"2", "get", peer.url("/small"), "0"});
    run("send", {"2"});
    EXPECT_EQ(answer("2"), onData(2, 1, "small and coded"));
}

}  // namespace
}  // namespace tessera
