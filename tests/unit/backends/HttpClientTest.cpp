/*
 * Runs SoupHttpClient against servers on the loopback interface and checks how requests complete,
 * fail, report progress and are cancelled. DevPlatformServer gives platform replies and failures
 * on demand, EchoServer repeats requests or sends a large body, and LoopbackHttpServer cuts bodies
 * short and reads forms. Asynchronous requests need the main loop to run, so tests start one, keep
 * its handle and loop until the completion arrives. Synchronous requests run on a worker thread
 * while the test waits. An error status is a completed request; ok() is false when no full reply
 * was obtained.
 */
#include "platform/HttpClient.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "TestFiles.h"
#include "app/devserver/DevPlatformServer.h"
#include "backends/soup/SoupHttpClient.h"
#include "doubles/LoopbackHttpServer.h"
#include "util/GLibPtr.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using soup::DevPlatformServer;
using soup::ServerFailure;
using testing::runLoopFor;
using testing::runLoopUntil;
using testing::runOnWorker;

// A loopback server for what the platform server does not do: echoing a request,
// redirecting, and serving a large body.
class EchoServer {
  public:
    // With a certificate the server speaks HTTPS, without one plain HTTP. Port 0 lets the system
    // pick a free port, so the address is known only after listening has begun and is read back
    // from the server.
    explicit EchoServer(GTlsCertificate* certificate = nullptr) {
        server_ = certificate ? adoptGRef(soup_server_new("tls-certificate", certificate, nullptr))
                              : adoptGRef(soup_server_new(nullptr, nullptr));
        // A null path makes this handler answer all paths; handle tells them apart.
        soup_server_add_handler(server_.get(), nullptr, &EchoServer::handle, nullptr, nullptr);
        GErrorOut error;
        auto options =
            certificate ? SOUP_SERVER_LISTEN_HTTPS : static_cast<SoupServerListenOptions>(0);
        EXPECT_TRUE(soup_server_listen_local(
            server_.get(), 0,
            static_cast<SoupServerListenOptions>(options | SOUP_SERVER_LISTEN_IPV4_ONLY),
            error.out()))
            << error.message();
        GSList* uris = soup_server_get_uris(server_.get());
        if (uris) {
            GUniqueString text(g_uri_to_string(static_cast<GUri*>(uris->data)));
            base_ = text.get();
            // The address ends with a slash and the paths given to url start with one, so the
            // slash is dropped here to avoid a double one.
            if (base_.ends_with("/")) {
                base_.pop_back();
            }
        }
        // The caller owns both the list and the GUri objects in it, so each is released here.
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~EchoServer() { soup_server_disconnect(server_.get()); }

    std::string url(const std::string& path) const { return base_ + path; }

  private:
    // Static because libsoup calls it as a plain C function. It needs no user data, since a reply
    // depends on the request alone.
    static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer) {
        std::string p = path;
        if (p == "/redirect") {
            soup_server_message_set_redirect(message, 302, "/echo");
            return;
        }
        if (p == "/big") {
            std::string body(1024 * 1024, 'b');
            soup_server_message_set_status(message, 200, nullptr);
            // The body is a local string, so libsoup has to copy it before this function returns.
            soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY,
                                             body.data(), body.size());
            return;
        }
        SoupMessageBody* requestBody = soup_server_message_get_request_body(message);
        // Flattening joins the received chunks into one block, which this function then owns.
        GUniquePtr<GBytes> bytes(soup_message_body_flatten(requestBody));
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
        const char* header = soup_message_headers_get_one(
            soup_server_message_get_request_headers(message), "X-Test");
        const char* type = soup_message_headers_get_content_type(
            soup_server_message_get_request_headers(message), nullptr);
        // The reply is method, X-Test header, content type and body, separated by bars. Missing
        // headers count as empty, and so does the null pointer GLib may return for a body of no
        // bytes. A plain GET thus gives "GET|||".
        std::string echo = std::string(soup_server_message_get_method(message)) + "|" +
                           (header ? header : "") + "|" + (type ? type : "") + "|" +
                           std::string(data ? data : "", size);
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_get_response_headers(message);
        soup_message_headers_append(soup_server_message_get_response_headers(message), "X-Echo",
                                    "yes");
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, echo.data(),
                                         echo.size());
    }

    GRefPtr<SoupServer> server_;
    std::string base_;
};

// Gives each test a client, a freshly started platform server and an echo server. The run helper
// hides the main loop for tests that care about the completion alone.
class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto started = DevPlatformServer::start({});
        ASSERT_TRUE(started) << started.error();
        dev = std::move(*started);
    }

    // Runs one request to its completion (the test fails instead of hanging).
    HttpCompletion run(HttpRequest request, HttpCallbacks callbacks = {}) {
        std::optional<HttpCompletion> result;
        // Replaces any onComplete that the caller has set; the other callbacks stay as they are.
        // It writes to a local variable, which is declared before the handle and so outlives it.
        // If the wait gives up, the handle is destroyed first and no late completion can reach the
        // variable.
        callbacks.onComplete = [&](HttpCompletion completion) { result = std::move(completion); };
        HttpRequestHandle handle = client.start(std::move(request), std::move(callbacks));
        EXPECT_TRUE(runLoopUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(handle.isActive());
        // When no completion came, the test has already failed above. A made-up network error then
        // lets the caller go on without reading an empty optional.
        return result ? *result : HttpCompletion{{}, HttpError{HttpErrorKind::Network, "none"}};
    }

    static HttpRequest get(const std::string& url) {
        HttpRequest request;
        request.url = url;
        return request;
    }

    soup::SoupHttpClient client;
    std::unique_ptr<DevPlatformServer> dev;
    EchoServer echo;
};

TEST_F(HttpClientTest, GetCollectsStatusHeadersAndBody) {
    HttpCompletion done = run(get(dev->address() + "/mobile/soft-startup-report.wg?widgetId=W1"));
    ASSERT_TRUE(done.ok()) << done.error->message;
    EXPECT_EQ(done.response.status, 200);
    EXPECT_EQ(done.response.body, "<reply status=\"ok\"/>");
    EXPECT_EQ(done.response.header("content-type"), "text/xml; charset=utf-8");
    // The expected length and the bytes received must agree, both being the size of the reply
    // above.
    EXPECT_EQ(done.response.expectedLength, done.response.body.size());
    ASSERT_EQ(dev->requests().size(), 1u);
    EXPECT_EQ(dev->requests()[0].query.at("widgetId"), "W1");
}

TEST_F(HttpClientTest, PostSendsBodyHeadersAndReportsSendProgress) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = echo.url("/echo");
    request.headers = {{"X-Test", "header value"}};
    request.body = std::string(200000, 'p');
    request.contentType = "text/plain";
    uint64_t lastSent = 0;
    uint64_t lastTotal = 0;
    HttpCallbacks callbacks;
    callbacks.onSendProgress = [&](uint64_t sent, uint64_t total) {
        // Progress may repeat a value but must not go backwards.
        EXPECT_GE(sent, lastSent);
        lastSent = sent;
        lastTotal = total;
    };
    // run takes its request by value, so the body is still here to compare with the echo and with
    // the progress totals.
    HttpCompletion done = run(request, callbacks);
    ASSERT_TRUE(done.ok()) << done.error->message;
    EXPECT_EQ(done.response.body, "POST|header value|text/plain|" + request.body);
    EXPECT_EQ(done.response.header("X-Echo"), "yes");
    EXPECT_EQ(lastSent, request.body.size());
    EXPECT_EQ(lastTotal, request.body.size());
}

TEST_F(HttpClientTest, RedirectsAreFollowedAndErrorStatusesAreCompletedRequests) {
    HttpCompletion redirected = run(get(echo.url("/redirect")));
    ASSERT_TRUE(redirected.ok());
    EXPECT_EQ(redirected.response.status, 200);
    EXPECT_TRUE(redirected.response.finalUrl.ends_with("/echo")) << redirected.response.finalUrl;
    // The bars with nothing between them show that the second request is a GET without the test
    // header, content type or body.
    EXPECT_EQ(redirected.response.body, "GET|||");

    dev->setFailure(ServerFailure::Status500);
    HttpCompletion failed = run(get(dev->address() + "/mobile/wg-reg.wg"));
    // A status of 500 is still an answer from the server, so the request counts as completed and
    // the caller has to look at the status.
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed.response.status, 500);
    // The failure setting stays until it is changed, so it has to be cleared before the next
    // request.
    dev->setFailure(ServerFailure::None);

    HttpCompletion missing = run(get(dev->address() + "/nothing-here"));
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.response.status, 404);
}

TEST_F(HttpClientTest, BodyPiecesAndReceiveProgressWhenTheCallerTakesTheBody) {
    uint64_t taken = 0;
    uint64_t lastReceived = 0;
    std::optional<uint64_t> expected;
    int heads = 0;
    HttpCallbacks callbacks;
    callbacks.onResponse = [&](const HttpResponse& head) {
        ++heads;
        EXPECT_EQ(head.status, 200);
        // This callback runs before the first onData, so a caller can look at the status before
        // taking any bytes.
        EXPECT_EQ(taken, 0u) << "the head comes before the body";
    };
    callbacks.onData = [&](std::string_view bytes) { taken += bytes.size(); };
    callbacks.onReceiveProgress = [&](uint64_t received, std::optional<uint64_t> total) {
        // Unlike send progress, which may repeat a value, each report here must bring new bytes.
        EXPECT_GT(received, lastReceived);
        lastReceived = received;
        expected = total;
    };
    HttpCompletion done = run(get(echo.url("/big")), callbacks);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(taken, 1024u * 1024u);
    EXPECT_EQ(lastReceived, taken);
    EXPECT_EQ(expected, taken);
    // With onData set, the pieces go to the caller and are not collected in the response as well.
    EXPECT_TRUE(done.response.body.empty());
}

// One way for the server to fail, with the error kind that the client must report for it.
struct FailureCase {
    const char* name;
    ServerFailure failure;
    HttpErrorKind kind;
};

TEST_F(HttpClientTest, FailuresEndWithTheirKind) {
    const FailureCase cases[] = {
        {"refused", ServerFailure::Refuse, HttpErrorKind::Network},
        {"closed", ServerFailure::CloseConnection, HttpErrorKind::Network},
        {"slow", ServerFailure::Slow, HttpErrorKind::TimedOut},
        {"huge", ServerFailure::Huge, HttpErrorKind::TooLarge},
    };
    // The server waits ten times as long as the 300 ms timeout below. The limit of 2500 ms on each
    // round then shows that the client gave up by itself and did not sit out the 3 s.
    dev->setSlowDelay(3s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dev->setFailure(c.failure);
        HttpRequest request = get(dev->address() + "/mobile/wg-reg.wg");
        request.timeout = 300ms;
        // Applies to all cases but matters for the huge one, whose reply goes past 1 MiB.
        request.maxBodySize = 1024 * 1024;
        auto started = std::chrono::steady_clock::now();
        HttpCompletion done = run(request);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error->kind, c.kind) << done.error->message;
        EXPECT_FALSE(done.error->message.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
        dev->setFailure(ServerFailure::None);
    }
}

TEST_F(HttpClientTest, InvalidAddressesFailAfterStartHasReturned) {
    for (const char* url : {"ftp://127.0.0.1/x", "http://", "not an address", ""}) {
        SCOPED_TRACE(url);
        bool completed = false;
        std::optional<HttpErrorKind> kind;
        HttpCallbacks callbacks;
        callbacks.onComplete = [&](HttpCompletion completion) {
            completed = true;
            kind = completion.error ? std::optional(completion.error->kind) : std::nullopt;
        };
        HttpRequestHandle handle = client.start(get(url), callbacks);
        // Even an address that can be refused at once is not reported from inside start. The
        // caller therefore has the handle in place before its completion callback runs.
        EXPECT_FALSE(completed);
        // The error arrives through the main loop, like that of a request that reached the
        // network.
        ASSERT_TRUE(runLoopUntil([&] { return completed; }));
        EXPECT_EQ(kind, HttpErrorKind::InvalidAddress);
    }
}

TEST_F(HttpClientTest, DestroyingTheHandleCancelsAndSilencesTheRequest) {
    dev->setSlowDelay(300ms);
    dev->setFailure(ServerFailure::Slow);
    int calls = 0;
    HttpCallbacks callbacks;
    callbacks.onResponse = [&](const HttpResponse&) { ++calls; };
    callbacks.onComplete = [&](HttpCompletion) { ++calls; };
    {
        HttpRequestHandle handle =
            client.start(get(dev->address() + "/mobile/wg-reg.wg"), callbacks);
        EXPECT_TRUE(handle.isActive());
        // Waits until the server has seen the request, so that leaving the block cancels one that
        // is under way and not one that was never sent.
        ASSERT_TRUE(runLoopUntil([&] { return dev->requests().size() == 1; }));
    }
    // Runs well past the 300 ms at which the slow reply would come, which gives a stray callback
    // time to show itself.
    runLoopFor(600ms);
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, ACallbackMayDestroyItsOwnRequest) {
    // The owner goes away while the body is arriving: nothing is reported afterwards.
    auto handle = std::make_unique<HttpRequestHandle>();
    int pieces = 0;
    bool completed = false;
    HttpCallbacks callbacks;
    callbacks.onData = [&](std::string_view) {
        ++pieces;
        // Destroys the request from inside its own callback. The client must not touch the
        // request's state after such a callback unless it has made sure that it still exists.
        handle.reset();
    };
    callbacks.onComplete = [&](HttpCompletion) { completed = true; };
    *handle = client.start(get(echo.url("/big")), callbacks);
    ASSERT_TRUE(runLoopUntil([&] { return pieces > 0; }));
    // More of the 1 MiB body could still arrive in this time, so the count of one piece shows that
    // the rest was dropped.
    runLoopFor(200ms);
    EXPECT_EQ(pieces, 1);
    EXPECT_FALSE(completed);

    // A completion that starts the next request on the same handle (a chain of steps).
    HttpRequestHandle chained;
    int finished = 0;
    // A named function, so that it can hand itself on as the next completion. It refers to local
    // variables and must not be called after they are gone. The first two completions start
    // another request and the third one stops the chain.
    std::function<void(HttpCompletion)> next = [&](HttpCompletion completion) {
        EXPECT_TRUE(completion.ok());
        if (++finished < 3) {
            HttpCallbacks again;
            again.onComplete = next;
            // Replaces the handle while the completion of its former request is still running, so
            // that must neither cancel the new request nor disturb the callback.
            chained = client.start(get(echo.url("/echo")), again);
        }
    };
    HttpCallbacks first;
    first.onComplete = next;
    chained = client.start(get(echo.url("/echo")), first);
    ASSERT_TRUE(runLoopUntil([&] { return finished == 3; }));
    EXPECT_FALSE(chained.isActive());
}

TEST_F(HttpClientTest, SynchronousGetOnWorkerThreads) {
    dev->setReply("/update", 200, "<update><version>2</version></update>");
    std::optional<HttpCompletion> first;
    std::optional<HttpCompletion> second;
    std::optional<HttpCompletion> refused;
    // EchoServer answers from the main context of the thread that created it, so the blocking call
    // is made on another thread and this one stays free to serve it.
    ASSERT_TRUE(runOnWorker([&] {
        first = client.fetchSync(get(dev->address() + "/update?appId=a"));
        HttpRequest limited = get(echo.url("/big"));
        // The reply is 1 MiB, far above these 1000 bytes, so the synchronous path must apply the
        // size limit as well.
        limited.maxBodySize = 1000;
        second = client.fetchSync(limited);
    }));
    // The message is built with the same checks as the condition, since either the completion or
    // its error may be missing.
    ASSERT_TRUE(first && first->ok()) << (first && first->error ? first->error->message : "");
    EXPECT_EQ(first->response.status, 200);
    EXPECT_EQ(first->response.body, "<update><version>2</version></update>");
    ASSERT_TRUE(second && !second->ok());
    EXPECT_EQ(second->error->kind, HttpErrorKind::TooLarge);

    dev->setFailure(ServerFailure::Refuse);
    ASSERT_TRUE(runOnWorker([&] { refused = client.fetchSync(get(dev->address() + "/update")); }));
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->error->kind, HttpErrorKind::Network);
}

TEST_F(HttpClientTest, SynchronousGetTimesOut) {
    // The reply would take 4 s and the timeout is 1 s. Ending within 3.5 s shows that the timeout
    // ended the request.
    dev->setSlowDelay(4s);
    dev->setFailure(ServerFailure::Slow);
    std::optional<HttpCompletion> done;
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(runOnWorker([&] {
        HttpRequest request = get(dev->address() + "/update");
        request.timeout = 1s;
        done = client.fetchSync(request);
    }));
    ASSERT_TRUE(done && !done->ok());
    EXPECT_EQ(done->error->kind, HttpErrorKind::TimedOut) << done->error->message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3500ms);
}

// A self-signed certificate for 127.0.0.1, made fresh for the test.
GRefPtr<GTlsCertificate> selfSignedCertificate() {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now on for one hour, counted in seconds.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, and the key signs its own certificate, so no known
    // authority stands behind it.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    // The private key goes into the same text as the certificate, because GLib reads both from it
    // and a server cannot do a TLS handshake without the key.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    // data points into the memory of the BIO, so the text has to be copied before the BIO is
    // freed.
    std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    X509_free(cert);
    EVP_PKEY_free(key);
    GErrorOut error;
    GRefPtr<GTlsCertificate> certificate =
        adoptGRef(g_tls_certificate_new_from_pem(pem.c_str(), -1, error.out()));
    EXPECT_TRUE(certificate) << error.message();
    return certificate;
}

TEST(HttpClientTls, AnUntrustedCertificateFailsTheRequest) {
    GRefPtr<GTlsCertificate> certificate = selfSignedCertificate();
    ASSERT_TRUE(certificate);
    EchoServer secure(certificate.get());
    soup::SoupHttpClient client;
    std::optional<HttpCompletion> result;
    HttpRequest request;
    request.url = secure.url("/echo");
    // Makes sure that the server really speaks HTTPS; over plain HTTP the certificate would never
    // be looked at.
    ASSERT_TRUE(request.url.starts_with("https://")) << request.url;
    HttpCallbacks callbacks;
    callbacks.onComplete = [&](HttpCompletion completion) { result = std::move(completion); };
    HttpRequestHandle handle = client.start(request, callbacks);
    ASSERT_TRUE(runLoopUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->ok());
    // The failure has a kind of its own, so callers can tell a refused certificate from a network
    // that does not work.
    EXPECT_EQ(result->error->kind, HttpErrorKind::Tls) << result->error->message;
}

// libsoup ends a body that stops short of its Content-Length like a complete one; the
// client reports it as a failure, or a download would take a cut file for a whole one.
TEST(HttpClientBodies, ABodyCutShortFailsAndAMultipartFormStreamsItsFiles) {
    testing::LoopbackHttpServer server;
    server.serve("/file", std::string(1000, 'f'));
    soup::SoupHttpClient client;
    // Like the fixture's helper, but for this test's own client. When no completion arrives the
    // expectation fails and an empty completion is returned.
    auto run = [&](HttpRequest request) {
        std::optional<HttpCompletion> result;
        HttpCallbacks callbacks;
        callbacks.onComplete = [&](HttpCompletion completion) { result = std::move(completion); };
        HttpRequestHandle handle = client.start(std::move(request), std::move(callbacks));
        EXPECT_TRUE(runLoopUntil([&] { return result.has_value(); }));
        return result.value_or(HttpCompletion{});
    };
    HttpRequest cut;
    // The query asks the server to cut the 1000-byte body short.
    cut.url = server.url("/file?drop=600");
    HttpCompletion async = run(cut);
    ASSERT_FALSE(async.ok());
    EXPECT_EQ(async.error->kind, HttpErrorKind::Network) << async.error->message;
    std::optional<HttpCompletion> sync;
    // The same request goes through the synchronous path, which has to notice the missing bytes
    // too.
    ASSERT_TRUE(runOnWorker([&] { sync = client.fetchSync(cut); }));
    ASSERT_FALSE(sync->ok());
    EXPECT_EQ(sync->error->kind, HttpErrorKind::Network);

    testing::TempDir dir;
    // Large enough to tell the file apart from the small form field in the totals below.
    std::string contents(300000, 'm');
    testing::writeFile(dir / "big.bin", contents);
    HttpRequest form;
    form.method = HttpMethod::Post;
    form.url = server.url("/form");
    form.multipartForm =
        HttpMultipartForm{{{"a", "b"}}, {HttpFormFile{"file", dir / "big.bin", "big.bin", {}}}};
    uint64_t sent = 0;
    uint64_t total = 0;
    std::optional<HttpCompletion> posted;
    HttpCallbacks callbacks;
    callbacks.onSendProgress = [&](uint64_t s, uint64_t t) {
        sent = s;
        total = t;
    };
    callbacks.onComplete = [&](HttpCompletion completion) { posted = std::move(completion); };
    // The form is passed as a copy, so it can be changed and sent again further down.
    HttpRequestHandle handle = client.start(form, std::move(callbacks));
    ASSERT_TRUE(runLoopUntil([&] { return posted.has_value(); }));
    ASSERT_TRUE(posted->ok()) << posted->error->message;
    // The server answers with what it found in the form, so these two checks show that the file's
    // full size and the field both arrived.
    EXPECT_NE(posted->response.body.find(R"("size":300000)"), std::string::npos);
    EXPECT_NE(posted->response.body.find(R"("a":"b")"), std::string::npos);
    // The total also counts the boundaries and part headers around the file, so it must be above
    // 300000.
    EXPECT_GT(total, contents.size());
    EXPECT_EQ(sent, total);

    // A file that cannot be read fails the request with a kind of its own and not as a network
    // error.
    form.multipartForm->files[0].path = dir / "missing.bin";
    HttpCompletion missing = run(form);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error->kind, HttpErrorKind::File);
}

}  // namespace
}  // namespace tessera
