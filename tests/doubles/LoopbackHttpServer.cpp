/*
 * Runs a libsoup server on a background thread and answers test requests from stored resources or
 * a few built-in routes. The constructor starts the thread and waits until it reports a port. A
 * request goes through State::answer, which records it, reads the delivery options from the query,
 * lets a handler build a Reply and passes both to deliver. That sends the body at once, in timed
 * pieces, or cut off by closing the connection. Test threads and the server thread share State,
 * whose mutex guards the resources and the recorded requests. The destructor joins the thread
 * before it releases the loop and its context.
 */
#include "doubles/LoopbackHttpServer.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "util/GLibPtr.h"

namespace tessera::testing {

namespace {

struct Resource {
    // Shared and immutable, so copying a Resource under the lock is cheap, and a reply in progress
    // keeps its bytes when serve() replaces the resource.
    std::shared_ptr<const std::string> body;
    std::string contentType;
    std::string etag;
};

// What a handler decided to answer, before the query's delivery options apply.
struct Reply {
    int status = 200;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    // An empty string rather than null, because dropAfter and PieceWriter::step dereference it
    // without a check.
    std::shared_ptr<const std::string> body = std::make_shared<std::string>();
    // Offset and length select the part of body that is sent: a request for bytes 2-5 gives offset
    // 2 and length 4, while the shared string stays whole.
    size_t offset = 0;
    size_t length = 0;
};

// Delivery options from the query. Zero means "not asked for" in the numeric fields, and text that
// is not a number also parses to zero.
struct Delivery {
    size_t piece = 0;
    unsigned every = 0;
    // Optional because drop=0 has a meaning of its own: send the head, then close before the first
    // body byte.
    std::optional<size_t> drop;
    unsigned delay = 0;
    bool ignoreRange = false;
    bool chunked = false;
};

// Folds a missing table, a missing key and an empty value into the empty string. Callers that must
// tell a missing key from an empty value have to ask the table itself, as form() does for
// "filename".
std::string lookup(GHashTable* query, const char* key) {
    if (!query) {
        return {};
    }
    const char* value = static_cast<const char*>(g_hash_table_lookup(query, key));
    return value ? value : "";
}

Delivery deliveryFrom(GHashTable* query) {
    Delivery delivery;
    delivery.piece = std::strtoul(lookup(query, "piece").c_str(), nullptr, 10);
    delivery.every =
        static_cast<unsigned>(std::strtoul(lookup(query, "every").c_str(), nullptr, 10));
    std::string drop = lookup(query, "drop");
    if (!drop.empty()) {
        delivery.drop = std::strtoul(drop.c_str(), nullptr, 10);
    }
    delivery.delay =
        static_cast<unsigned>(std::strtoul(lookup(query, "delay").c_str(), nullptr, 10));
    delivery.ignoreRange = lookup(query, "norange") == "1";
    delivery.chunked = lookup(query, "nolength") == "1";
    return delivery;
}

Reply textReply(int status, std::string text, std::string contentType = "text/plain") {
    Reply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    // Has to be read before the next line moves the text away.
    reply.length = text.size();
    reply.body = std::make_shared<std::string>(std::move(text));
    return reply;
}

// Copies the request body into a string, which also puts a NUL after the last byte; form() relies
// on that when it passes the text to libsoup.
std::string bodyOf(SoupServerMessage* message) {
    GUniquePtr<GBytes> bytes(
        soup_message_body_flatten(soup_server_message_get_request_body(message)));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // g_bytes_get_data returns null for an empty body, and a std::string must not be built from a
    // null pointer.
    return std::string(data ? data : "", size);
}

// Serializes on one line. The replace handler matters for binary request bodies: the default one
// throws on invalid UTF-8, and the exception would leave through libsoup's C callback.
std::string dump(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply echo(SoupServerMessage* message, const LoopbackHttpServer::Request& request) {
    nlohmann::json json;
    json["method"] = request.method;
    json["path"] = request.path;
    json["query"] = request.query;
    json["headers"] = request.headers;
    json["body"] = bodyOf(message);
    return textReply(200, dump(json), "application/json");
}

std::string sha256(const char* data, size_t size) {
    GUniqueString sum(g_compute_checksum_for_data(G_CHECKSUM_SHA256,
                                                  reinterpret_cast<const guchar*>(data), size));
    return sum.get();
}

// The first bytes of a file in hex: enough to tell a JPEG (ffd8ff) from a PNG (89504e47).
std::string hexPrefix(const char* data, size_t size) {
    // Each byte gives two digits, high half first: 0x89 becomes '8' (0x89 >> 4) and '9' (0x89 &
    // 15). Input shorter than four bytes gives a shorter string, and with size 0 data is not read,
    // so it may be null.
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < std::min<size_t>(size, 4); ++i) {
        auto byte = static_cast<unsigned char>(data[i]);
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// Picks the parser by content type: multipart parts are split into fields and files, urlencoded
// pairs become fields, and anything else is returned unparsed under "body".
Reply form(SoupServerMessage* message) {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    // Gives the bare type without parameters such as the boundary, so the comparisons below can
    // test for equality.
    const char* type = soup_message_headers_get_content_type(headers, nullptr);
    nlohmann::json json;
    json["method"] = soup_server_message_get_method(message);
    json["contentType"] = type ? type : "";
    // Created up front so that both keys are present in the answer even when the form has no field
    // or no file.
    json["fields"] = nlohmann::json::object();
    json["files"] = nlohmann::json::array();
    // Must outlive the multipart branch, which wraps these bytes without copying them.
    std::string body = bodyOf(message);
    if (type && g_ascii_strcasecmp(type, "multipart/form-data") == 0) {
        // libsoup looks for the boundaries with strstr, which reads up to a NUL: hand it the
        // string's own bytes, which one follows, instead of a copy without.
        GUniquePtr<GBytes> bytes(g_bytes_new_static(body.c_str(), body.size()));
        SoupMultipart* multipart = soup_multipart_new_from_message(headers, bytes.get());
        if (!multipart) {
            return textReply(400, "not a multipart body");
        }
        for (int i = 0; i < soup_multipart_get_length(multipart); ++i) {
            SoupMessageHeaders* partHeaders = nullptr;
            GBytes* partBody = nullptr;
            // The headers and the body of the part still belong to multipart, so they are not
            // freed here and must not be used after soup_multipart_free.
            soup_multipart_get_part(multipart, i, &partHeaders, &partBody);
            char* disposition = nullptr;
            GHashTable* params = nullptr;
            // A part without this header has no name to be listed under, so it is left out of the
            // answer.
            if (!soup_message_headers_get_content_disposition(partHeaders, &disposition, &params)) {
                continue;
            }
            std::string name = lookup(params, "name");
            std::string filename = lookup(params, "filename");
            gsize size = 0;
            const char* data = static_cast<const char*>(g_bytes_get_data(partBody, &size));
            // The presence of the parameter decides, not its value: a file input left empty is
            // sent with filename="" and still counts as a file.
            if (g_hash_table_contains(params, "filename")) {
                const char* partType = soup_message_headers_get_content_type(partHeaders, nullptr);
                json["files"].push_back({{"name", name},
                                         {"filename", filename},
                                         {"contentType", partType ? partType : ""},
                                         {"size", size},
                                         {"sha256", sha256(data ? data : "", size)},
                                         {"magic", hexPrefix(data, size)}});
            } else {
                // When a name is repeated, the last part with it wins.
                json["fields"][name] = std::string(data ? data : "", size);
            }
            g_free(disposition);
            g_hash_table_destroy(params);
        }
        soup_multipart_free(multipart);
    } else if (type && g_ascii_strcasecmp(type, "application/x-www-form-urlencoded") == 0) {
        // The table owns its keys and values; the loop copies them into the JSON before the table
        // is destroyed.
        GHashTable* fields = soup_form_decode(body.c_str());
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, fields);
        while (g_hash_table_iter_next(&iter, &key, &value)) {
            json["fields"][static_cast<const char*>(key)] = static_cast<const char*>(value);
        }
        g_hash_table_destroy(fields);
    } else {
        json["body"] = body;
    }
    return textReply(200, dump(json), "application/json");
}

// The served resource, whole or the range the request asks for.
Reply resource(const Resource& served, SoupServerMessage* message, const Delivery& delivery) {
    Reply reply;
    reply.body = served.body;
    reply.contentType = served.contentType;
    reply.headers.emplace_back("ETag", served.etag);
    reply.length = served.body->size();
    // Returns before Accept-Ranges is added, so the client sees a server that knows nothing of
    // ranges.
    if (delivery.ignoreRange) {
        return reply;
    }
    reply.headers.emplace_back("Accept-Ranges", "bytes");
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(message);
    const char* range = soup_message_headers_get_one(headers, "Range");
    const char* ifRange = soup_message_headers_get_one(headers, "If-Range");
    // If-Range is compared as text with the quoted ETag. A mismatch means the client holds part of
    // another version, so it gets the whole body with 200 instead of a range that would not fit.
    if (!range || (ifRange && served.etag != ifRange)) {
        return reply;
    }
    std::string text = range;
    if (!text.starts_with("bytes=")) {
        return reply;
    }
    char* end = nullptr;
    // The number must be followed directly by '-'. For the suffix form "bytes=-5", strtoull takes
    // "-5" as the number and leaves no '-' behind, so such a request gets the whole body with 200.
    unsigned long long first = std::strtoull(text.c_str() + 6, &end, 10);
    if (end == text.c_str() + 6 || *end != '-') {
        return reply;
    }
    unsigned long long size = served.body->size();
    // The last byte is inclusive. The test for zero keeps size - 1 from wrapping around for an
    // empty resource.
    unsigned long long last = size == 0 ? 0 : size - 1;
    // With nothing after the '-', the range runs to the end of the resource. A given end is
    // capped: for 1000 bytes, "bytes=900-5000" ends at 999.
    if (end[1] != '\0') {
        last = std::min(last, std::strtoull(end + 1, nullptr, 10));
    }
    // An empty resource always ends up here when a range is parsed, since even a start of 0 is not
    // below its size.
    if (first >= size) {
        Reply refused = textReply(416, "range not satisfiable");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
    }
    reply.status = 206;
    reply.offset = first;
    // Both ends count: for 1000 bytes, "bytes=100-199" gives offset 100, length 100 and "bytes
    // 100-199/1000".
    reply.length = last - first + 1;
    reply.headers.emplace_back(
        "Content-Range",
        "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    return reply;
}

// Writes the head and the first bytes of the reply by hand on the connection taken from
// libsoup, then closes it: a transfer that breaks off in the middle.
void dropAfter(SoupServerMessage* message, const Reply& reply, size_t bytes) {
    // From here on the connection is ours and libsoup writes nothing to it, which is why the
    // status line and the headers are put together by hand.
    GRefPtr<GIOStream> stream = adoptGRef(soup_server_message_steal_connection(message));
    if (!stream) {
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       soup_status_get_phrase(static_cast<guint>(reply.status)) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // Announces the full length although fewer bytes may follow; this is how the client can tell
    // that the transfer broke off. With 1000 bytes and drop=300, the head says 1000 and 300
    // arrive.
    head += "Content-Length: " + std::to_string(reply.length) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    // A drop beyond the length sends the complete body and then closes.
    head.append(*reply.body, reply.offset, std::min(bytes, reply.length));
    GOutputStream* out = g_io_stream_get_output_stream(stream.get());
    g_output_stream_write_all(out, head.data(), head.size(), nullptr, nullptr, nullptr);
    g_output_stream_flush(out, nullptr, nullptr);
    g_io_stream_close(stream.get(), nullptr, nullptr);
}

// Sends a paused reply's body in timed pieces; owned by its timer source.
struct PieceWriter {
    // Not a reference: the writer is data of the message and goes with it.
    SoupServerMessage* message = nullptr;
    // Holds a share of the body, so the bytes outlast a serve() that replaces the resource between
    // two pieces.
    Reply reply;
    size_t piece = 0;
    unsigned every = 0;
    // Body bytes appended so far, counted from reply.offset and not from the start of the
    // resource.
    size_t sent = 0;
    // Set by the message's "finished" signal, which also comes when the client leaves early; the
    // next step() then ends the chain of timers.
    bool finished = false;

    // Appends the next piece; false when the body is complete (or the client has gone).
    bool step() {
        if (finished) {
            return false;
        }
        SoupMessageBody* body = soup_server_message_get_response_body(message);
        // A piece size of 0 occurs when only a delay was asked for; the whole body then goes out
        // in one step. Otherwise the last piece is what remains: 1000 bytes in pieces of 300 go
        // out as 300, 300, 300 and 100.
        size_t size = piece == 0 ? reply.length - sent : std::min(piece, reply.length - sent);
        if (size > 0) {
            soup_message_body_append(body, SOUP_MEMORY_COPY,
                                     reply.body->data() + reply.offset + sent, size);
            sent += size;
        }
        // Also true on the first step of an empty body, which is completed without a single
        // append.
        if (sent >= reply.length) {
            soup_message_body_complete(body);
        }
        // deliver() paused the message, so nothing is written until this call. The first one
        // releases the head together with the first piece.
        soup_server_message_unpause(message);
        return sent < reply.length;
    }
};

// Each timer holds a reference to the message, whose data holds the writer, so a client
// that goes away early leaves nothing dangling.
void schedulePiece(SoupServerMessage* message, unsigned delay);

// Runs once per timer and arms a new one while bytes remain, since the wait before the first piece
// (delay) differs from the later ones (every).
gboolean writeNextPiece(gpointer data) {
    auto* message = static_cast<SoupServerMessage*>(data);
    auto* writer =
        static_cast<PieceWriter*>(g_object_get_data(G_OBJECT(message), "tessera-piece-writer"));
    if (writer && writer->step()) {
        schedulePiece(message, writer->every);
    }
    return G_SOURCE_REMOVE;
}

// Attaches the timer to the calling thread's own context. g_timeout_add would use the global
// default context, which the server thread does not run.
void schedulePiece(SoupServerMessage* message, unsigned delay) {
    GSource* source = g_timeout_source_new(delay);
    // The source takes a reference to the message and gives it back through g_object_unref when
    // the source is destroyed.
    g_source_set_callback(source, writeNextPiece, g_object_ref(message), g_object_unref);
    g_source_attach(source, g_main_context_get_thread_default());
    g_source_unref(source);
}

// Sends the reply in one of three ways. A drop is handled first and bypasses the rest, so piece,
// every, delay and nolength have no effect beside it.
void deliver(SoupServerMessage* message, Reply reply, const Delivery& delivery) {
    if (delivery.drop) {
        dropAfter(message, reply, *delivery.drop);
        return;
    }
    soup_server_message_set_status(message, static_cast<guint>(reply.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : reply.headers) {
        soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    soup_message_headers_set_content_type(headers, reply.contentType.c_str(), nullptr);
    if (delivery.chunked) {
        soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    } else {
        soup_message_headers_set_content_length(headers, static_cast<goffset>(reply.length));
    }
    // The plain case: the body is complete before the handler returns, so no pause and no timer
    // are needed.
    if (delivery.piece == 0 && delivery.delay == 0) {
        if (reply.length > 0) {
            // The bytes stay shared with the resource; the GBytes keeps them alive.
            auto* keep = new std::shared_ptr<const std::string>(reply.body);
            GUniquePtr<GBytes> bytes(g_bytes_new_with_free_func(
                reply.body->data() + reply.offset, reply.length,
                [](gpointer data) {
                    delete static_cast<std::shared_ptr<const std::string>*>(data);
                },
                keep));
            soup_message_body_append_bytes(soup_server_message_get_response_body(message),
                                           bytes.get());
        }
        soup_message_body_complete(soup_server_message_get_response_body(message));
        return;
    }
    // An interval of 0, or none given, becomes 1 ms. The reply is moved here, so the headers that
    // need its length and type must be set before this point.
    auto* writer =
        new PieceWriter{message, std::move(reply), delivery.piece, std::max(1u, delivery.every)};
    g_signal_connect_swapped(message, "finished",
                             G_CALLBACK(+[](PieceWriter* w) { w->finished = true; }), writer);
    // The writer lives as long as the message.
    g_object_set_data_full(G_OBJECT(message), "tessera-piece-writer", writer,
                           [](gpointer data) { delete static_cast<PieceWriter*>(data); });
    // Without the pause libsoup would start sending the head as soon as the handler returns. The
    // writer must already be attached to the message, because the timer's callback finds it there.
    soup_server_message_pause(message);
    // The first piece goes after the head's delay, the others at the interval.
    schedulePiece(message, delivery.delay);
}

}  // namespace

struct LoopbackHttpServer::State {
    // Guards resources, requests and nextTag, which the server thread and the test's threads use.
    // The context and the loop are set before the thread starts.
    mutable std::mutex mutex;
    std::map<std::string, Resource> resources;
    std::vector<Request> requests;
    // One counter for all paths, so no two calls of serve() on a server give the same ETag.
    unsigned nextTag = 1;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;

    static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
                       gpointer data) {
        static_cast<State*>(data)->answer(message, path, query);
    }

    // Runs on the server thread, and so do the handlers and the timers that send pieces.
    void answer(SoupServerMessage* message, const std::string& path, GHashTable* query) {
        Request request;
        request.method = soup_server_message_get_method(message);
        request.path = path;
        const char* queryText = g_uri_get_query(soup_server_message_get_uri(message));
        request.query = queryText ? queryText : "";
        // Names are lowered so that Request::header() finds them however the client wrote them.
        // When a header is repeated, the map keeps the last value.
        soup_message_headers_foreach(
            soup_server_message_get_request_headers(message),
            [](const char* name, const char* value, gpointer data) {
                GUniqueString lower(g_ascii_strdown(name, -1));
                (*static_cast<std::map<std::string, std::string>*>(data))[lower.get()] = value;
            },
            &request.headers);
        request.bodySize =
            static_cast<uint64_t>(soup_server_message_get_request_body(message)->length);

        Delivery delivery = deliveryFrom(query);
        std::optional<Resource> served;
        {
            std::lock_guard lock(mutex);
            // Recorded before the reply is built, so a client that has its answer will find its
            // request in requests(). The lock is released before any handler runs.
            requests.push_back(request);
            auto it = resources.find(path);
            if (it != resources.end()) {
                served = it->second;
            }
        }
        Reply reply;
        // Served resources come before the built-in routes: serve("/echo", ...) hides the echo at
        // exactly that path.
        if (served) {
            reply = resource(*served, message, delivery);
        } else if (path.starts_with("/echo")) {
            reply = echo(message, request);
        } else if (path.starts_with("/form")) {
            reply = form(message);
        } else if (path.starts_with("/status/")) {
            // Skips the 8 characters of "/status/", so "/status/404" gives 404. Text that is not a
            // number gives 0, which is outside 200-599 and is answered with 500.
            int status = std::atoi(path.c_str() + 8);
            reply = textReply(status >= 200 && status < 600 ? status : 500,
                              "status " + std::to_string(status) + " body");
        } else {
            reply = textReply(404, "not found");
        }
        // libsoup would answer a Range of a whole 200 reply itself; this server decides
        // about ranges on its own (it ignores them, or If-Range did not match).
        if (reply.status != 206) {
            // Has to come after resource() has read the header; the recorded request keeps its own
            // copy.
            soup_message_headers_remove(soup_server_message_get_request_headers(message), "Range");
        }
        deliver(message, std::move(reply), delivery);
    }
};

// Returns only once the server listens, so port() and url() can be used right away. Throws when it
// cannot listen.
LoopbackHttpServer::LoopbackHttpServer() : state_(std::make_shared<State>()) {
    std::promise<uint16_t> listening;
    std::future<uint16_t> port = listening.get_future();
    state_->context = g_main_context_new();
    state_->loop = g_main_loop_new(state_->context, FALSE);
    thread_ = std::thread([state = state_, &listening] {
        // Must come before the server is created, so that libsoup's sources and those of
        // schedulePiece go to this context.
        g_main_context_push_thread_default(state->context);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        // A null path registers the handler for all paths; answer() does the routing.
        soup_server_add_handler(server, nullptr, &State::handle, state.get(), nullptr);
        GErrorOut error;
        // Port 0 lets the system choose a free port, so servers in parallel tests do not collide.
        // The chosen one is read back from the server's URI.
        if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, error.out())) {
            // Zero serves as the sign of failure, since a listening server never has that port.
            listening.set_value(0);
        } else {
            GSList* uris = soup_server_get_uris(server);
            listening.set_value(
                uris ? static_cast<uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data))) : 0);
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
            g_main_loop_run(state->loop);
        }
        soup_server_disconnect(server);
        g_object_unref(server);
        // Let the connections' last callbacks run before the context goes.
        while (g_main_context_iteration(state->context, FALSE)) {
        }
        g_main_context_pop_thread_default(state->context);
    });
    port_ = port.get();
    if (port_ == 0) {
        g_main_loop_quit(state_->loop);
        // Joined before the throw: the destructor does not run after a failed constructor, and
        // destroying a joinable std::thread ends the process.
        thread_.join();
        throw std::runtime_error("the loopback HTTP server cannot listen");
    }
}

LoopbackHttpServer::~LoopbackHttpServer() {
    g_main_loop_quit(state_->loop);
    g_main_context_wakeup(state_->context);
    // The thread uses the loop and the context to its very end, so both are released only after
    // the join.
    thread_.join();
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

std::string LoopbackHttpServer::url(std::string_view path) const {
    // The path is appended as it is, without escaping, and must bring its own leading slash.
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LoopbackHttpServer::serve(const std::string& path, std::string body,
                               const std::string& contentType) {
    std::lock_guard lock(state_->mutex);
    Resource& resource = state_->resources[path];
    // A new string rather than a change to the old one, which replies in progress may still be
    // sending.
    resource.body = std::make_shared<const std::string>(std::move(body));
    resource.contentType = contentType;
    // The quotes are part of an ETag's value. The first resource gets "v1" and the next call "v2",
    // even for another path.
    resource.etag = "\"v" + std::to_string(state_->nextTag++) + "\"";
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy made under the lock, since the server thread may append at any time.
    return state_->requests;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(
    const std::string& path) const {
    std::vector<Request> matching;
    // Works on the copy that requests() returns, so moving elements out leaves the record intact.
    for (Request& request : requests()) {
        if (request.path == path) {
            matching.push_back(std::move(request));
        }
    }
    return matching;
}

}  // namespace tessera::testing
