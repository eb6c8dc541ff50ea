#include "app/devserver/DevPlatformServer.h"

#include <algorithm>
#include <cstdio>

#include "util/Format.h"
#include "util/GLibLifetime.h"

namespace tessera::soup {

namespace {

constexpr const char* kInstallationPath = "/mobile/wg-reg.wg";
constexpr const char* kWidgetPath = "/mobile/soft-reg.wg";
constexpr const char* kReportPath = "/mobile/soft-startup-report.wg";
constexpr const char* kUpdatePath = "/update";
constexpr const char* kXml = "text/xml; charset=utf-8";
constexpr const char* kText = "text/plain; charset=utf-8";
// 10 * 1024 * 1024 = 10,485,760 filler bytes; the XML element around them comes on top.
constexpr size_t kHugeBodySize = 10 * 1024 * 1024;

struct FailureName {
    ServerFailure failure;
    const char* name;
};

// Read in both directions by the two lookups below. A new enum value needs a row here, or its name
// cannot be parsed and it is shown as "none".
constexpr FailureName kFailureNames[] = {
    {ServerFailure::None, "none"},
    {ServerFailure::Refuse, "refuse"},
    {ServerFailure::Status500, "500"},
    {ServerFailure::Slow, "slow"},
    {ServerFailure::NotXml, "not-xml"},
    {ServerFailure::NotUtf8, "not-utf8"},
    {ServerFailure::Empty, "empty"},
    {ServerFailure::Huge, "huge"},
    {ServerFailure::CloseConnection, "close"},
};

// Needed for values put into a reply: an id such as a&b would otherwise break the XML.
std::string xmlEscape(const std::string& text) {
    GUniqueString escaped(g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
    return escaped.get();
}

// A missing key and an empty value both come back as an empty string, so the required-parameter
// checks in answer treat them alike.
std::string valueOf(const std::map<std::string, std::string>& query, const char* key) {
    auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

// GLib returns the digest in lowercase hex; the comparison in answer is case-sensitive and expects
// uppercase.
std::string upperMd5(const std::string& input) {
    GUniqueString hex(g_compute_checksum_for_data(
        G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(input.data()), input.size()));
    std::string out(hex.get());
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(g_ascii_toupper(c)); });
    return out;
}

}  // namespace

std::optional<ServerFailure> serverFailureFromName(const std::string& name) {
    for (const auto& entry : kFailureNames) {
        if (name == entry.name) {
            return entry.failure;
        }
    }
    return std::nullopt;
}

const char* serverFailureName(ServerFailure failure) {
    for (const auto& entry : kFailureNames) {
        if (entry.failure == failure) {
            return entry.name;
        }
    }
    return "none";
}

// A reply held back by the Slow failure; the timer sends it.
struct DevPlatformServer::PausedReply {
    DevPlatformServer* server = nullptr;
    GRefPtr<SoupServerMessage> message;
    std::string path;
    std::map<std::string, std::string> query;
    OwnedSource timer;
};

DevPlatformServer::DevPlatformServer(Options options) : options_(std::move(options)) {}

Result<std::unique_ptr<DevPlatformServer>> DevPlatformServer::start(Options options) {
    std::unique_ptr<DevPlatformServer> server(new DevPlatformServer(std::move(options)));
    // The trailing space makes libsoup append its own name and version to this header value.
    server->server_ = adoptGRef(soup_server_new("server-header", "tessera-dev-server ", nullptr));
    // The null path makes this the handler for all paths. The raw pointer stays valid when the
    // unique_ptr is moved to the caller, since the object itself does not move.
    soup_server_add_handler(
        server->server_.get(), nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable* query,
           gpointer data) { static_cast<DevPlatformServer*>(data)->handle(message, path, query); },
        server.get(), nullptr);
    // On failure the unique_ptr destroys the half-started server, so the destructor must also work
    // when nothing is listening.
    if (auto listening = server->listen(); !listening) {
        return Error{listening.error()};
    }
    return server;
}

DevPlatformServer::~DevPlatformServer() {
    // Drops the held-back replies and their timers while server_ still exists.
    paused_.clear();
    soup_server_disconnect(server_.get());
}

Status DevPlatformServer::listen() {
    // After the first successful listen port_ holds the real port and takes precedence. With
    // options_.port 0 and a system choice of, say, 41873, listening again after Refuse asks for
    // 41873, so address() stays the same.
    GRefPtr<GSocketAddress> socketAddress = adoptGRef(g_inet_socket_address_new_from_string(
        options_.host.c_str(), port_ ? port_ : options_.port));
    if (!socketAddress) {
        return Error{"not an IP address to listen on: " + options_.host};
    }
    GErrorOut error;
    if (!soup_server_listen(server_.get(), socketAddress.get(),
                            static_cast<SoupServerListenOptions>(0), error.out())) {
        return Error{std::string("cannot listen on ") + options_.host + ": " + error.message()};
    }
    GSList* uris = soup_server_get_uris(server_.get());
    for (GSList* item = uris; item; item = item->next) {
        auto* uri = static_cast<GUri*>(item->data);
        // Reads back the port actually bound, which is the only way to learn it when 0 was
        // requested.
        port_ = static_cast<uint16_t>(g_uri_get_port(uri));
    }
    // The caller owns both the list and the URIs in it.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return Ok{};
}

std::string DevPlatformServer::address() const {
    bool ipv6 = options_.host.find(':') != std::string::npos;
    return format("http://%@:%d", ipv6 ? "[" + options_.host + "]" : options_.host,
                  static_cast<int>(port_));
}

void DevPlatformServer::setFailure(ServerFailure failure, int count) {
    // Taken before failure_ is overwritten, because only entering or leaving Refuse touches the
    // listener. Going from Slow to Empty, for example, leaves it alone.
    bool wasRefusing = failure_ == ServerFailure::Refuse;
    failure_ = failure;
    failuresLeft_ = failure == ServerFailure::None ? -1 : count;
    if (failure == ServerFailure::Refuse && !wasRefusing) {
        soup_server_disconnect(server_.get());
    } else if (failure != ServerFailure::Refuse && wasRefusing) {
        // The method returns nothing, so a failed listen can only be reported through log.
        if (auto listening = listen(); !listening && log) {
            log(listening.error());
        }
    }
}

void DevPlatformServer::setUpdate(const std::string& appId, UpdateOffer offer) {
    updates_[appId] = std::move(offer);
}

void DevPlatformServer::setReply(const std::string& path, int status, std::string body,
                                 std::string contentType) {
    cannedReplies_[path] = CannedReply{status, std::move(body), std::move(contentType)};
}

size_t DevPlatformServer::countRequests(const std::string& path) const {
    return static_cast<size_t>(std::count_if(requests_.begin(), requests_.end(),
                                             [&](const auto& r) { return r.path == path; }));
}

// Counts up before formatting, so a counter at 0 gives T000001. Six digits is a minimum width: the
// millionth id is T1000000. Even the largest 64-bit value takes 1 + 20 characters plus the
// terminator, which fits the buffer.
std::string DevPlatformServer::nextId(char prefix, uint64_t& counter) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%06llu", prefix,
                  static_cast<unsigned long long>(++counter));
    return text;
}

void DevPlatformServer::reply(SoupServerMessage* message, int status,
                              const std::string& contentType, std::string body,
                              const std::string& summary) {
    soup_server_message_set_status(message, static_cast<guint>(status), nullptr);
    // SOUP_MEMORY_COPY is required because body is destroyed when this method returns, before
    // libsoup has written the response.
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(),
                                     body.size());
    if (log) {
        log(format("    -> %d %@", status, summary));
    }
}

void DevPlatformServer::handle(SoupServerMessage* message, const char* path, GHashTable* query) {
    ServerRequestRecord record;
    record.path = path ? path : "";
    if (const char* raw = g_uri_get_query(soup_server_message_get_uri(message))) {
        record.rawQuery = raw;
    }
    if (query) {
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, query);
        while (g_hash_table_iter_next(&iter, &key, &value)) {
            record.query[static_cast<const char*>(key)] = static_cast<const char*>(value);
        }
    }
    requests_.push_back(record);
    if (log) {
        log(format("%@ %@%@%@", soup_server_message_get_method(message), record.path,
                   record.rawQuery.empty() ? "" : "?", record.rawQuery));
    }

    ServerFailure failure = failure_;
    if (failure != ServerFailure::None && failure != ServerFailure::Refuse && failuresLeft_ > 0 &&
        --failuresLeft_ == 0) {
        failure_ = ServerFailure::None;
    }
    switch (failure) {
        case ServerFailure::None:
        case ServerFailure::Refuse:
            answer(message, record.path, record.query);
            return;
        case ServerFailure::Status500:
            reply(message, 500, kXml, "<error>simulated server failure</error>",
                  "simulated server failure");
            return;
        case ServerFailure::NotXml:
            reply(message, 200, kText, "this is not XML", "a plain-text body");
            return;
        case ServerFailure::NotUtf8:
            reply(message, 200, kXml, "<reply tesseraId=\"\xff\xfe\" widgetId=\"\xff\xfe\"/>",
                  "a body that is not UTF-8");
            return;
        case ServerFailure::Empty:
            reply(message, 200, kXml, "", "an empty body");
            return;
        case ServerFailure::Huge: {
            std::string body = "<reply tesseraId=\"HUGE\" widgetId=\"HUGE\">";
            body.append(kHugeBodySize, 'x');
            body += "</reply>";
            reply(message, 200, kXml, std::move(body), "a 10 MiB body");
            return;
        }
        case ServerFailure::CloseConnection: {
            if (log) {
                log("    -> connection closed without an answer");
            }
            GRefPtr<GIOStream> stream = adoptGRef(soup_server_message_steal_connection(message));
            if (stream) {
                g_io_stream_close(stream.get(), nullptr, nullptr);
            }
            return;
        }
        case ServerFailure::Slow: {
            auto paused = std::make_unique<PausedReply>();
            paused->server = this;
            paused->message = retainGRef(message);
            paused->path = record.path;
            paused->query = record.query;
            soup_server_message_pause(message);
            PausedReply* held = paused.get();
            paused->timer = OwnedSource::timeout(options_.slowDelay, [paused = held] {
                DevPlatformServer* server = paused->server;
                server->answer(paused->message.get(), paused->path, paused->query);
                soup_server_message_unpause(paused->message.get());
                auto& list = server->paused_;
                auto it = std::find_if(list.begin(), list.end(),
                                       [&](const auto& p) { return p.get() == paused; });
                if (it != list.end()) {
                    // Destroys this timer's source while it dispatches, which GLib
                    // allows; nothing touches the reply after this.
                    list.erase(it);
                }
            });
            paused_.push_back(std::move(paused));
            if (log) {
                log(format("    (answer held back for %d ms)",
                           static_cast<int>(options_.slowDelay.count())));
            }
            return;
        }
    }
}

// The order of checks matters: the method comes first, then a canned reply, then the built-in
// paths. A canned reply can therefore replace a built-in one, but a POST to its path still gets
// 405.
void DevPlatformServer::answer(SoupServerMessage* message, const std::string& path,
                               const std::map<std::string, std::string>& query) {
    if (std::string(soup_server_message_get_method(message)) != "GET") {
        reply(message, 405, kXml, "<error>only GET is served</error>", "not a GET");
        return;
    }
    if (auto canned = cannedReplies_.find(path); canned != cannedReplies_.end()) {
        reply(message, canned->second.status, canned->second.contentType, canned->second.body,
              "the reply set for " + path);
        return;
    }
    if (path == kInstallationPath) {
        // A fixed id leaves the counter untouched, since nextId runs only when none is set.
        std::string id = fixedTesseraId_ ? *fixedTesseraId_ : nextId('T', tesseraCounter_);
        reply(message, 200, kXml, "<reply tesseraId=\"" + xmlEscape(id) + "\"/>",
              "tesseraId=" + id);
        return;
    }
    if (path == kWidgetPath) {
        std::string appId = valueOf(query, "appId");
        if (appId.empty() || valueOf(query, "tesseraId").empty() ||
            valueOf(query, "channelCode").empty()) {
            reply(message, 400, kXml,
                  "<error>appId, tesseraId and channelCode are required</error>",
                  "missing appId, tesseraId or channelCode");
            return;
        }
        if (options_.digestTexts) {
            const auto& t = *options_.digestTexts;
            // The digest covers imei, tesseraId, appId, ver and channelCode in this order, with
            // the four texts between them. A missing imei or ver counts as empty rather than being
            // rejected.
            std::string expected = upperMd5(
                valueOf(query, "imei") + t[0] + valueOf(query, "tesseraId") + t[1] + appId + t[2] +
                valueOf(query, "ver") + t[3] + valueOf(query, "channelCode"));
            if (valueOf(query, "md5Code") != expected) {
                reply(message, 403, kXml, "<error>md5Code does not match</error>",
                      "md5Code does not match (are the digest texts the same?)");
                return;
            }
        }
        // Only a new appId draws an id. Registering a, b and a again gives W000001, W000002 and
        // W000001.
        auto [it, added] = widgetIds_.try_emplace(appId, std::string());
        if (added) {
            it->second = nextId('W', widgetCounter_);
        }
        reply(message, 200, kXml, "<reply widgetId=\"" + xmlEscape(it->second) + "\"/>",
              "widgetId=" + it->second + " for " + appId);
        return;
    }
    if (path == kReportPath) {
        std::string widgetId = valueOf(query, "widgetId");
        if (widgetId.empty()) {
            reply(message, 400, kXml, "<error>widgetId is required</error>", "missing widgetId");
            return;
        }
        reply(message, 200, kXml, "<reply status=\"ok\"/>", "start of " + widgetId + " noted");
        return;
    }
    // Matches /update and anything below /update/, but not /updates.
    if (path == kUpdatePath || path.starts_with(std::string(kUpdatePath) + "/")) {
        std::string appId = valueOf(query, "appId");
        std::string ver = valueOf(query, "ver");
        if (appId.empty() || ver.empty()) {
            reply(message, 400, kXml, "<error>appId and ver are required</error>",
                  "missing appId or ver");
            return;
        }
        auto offer = updates_.find(appId);
        // Versions are compared as plain text, not by order: with 1.5 on offer, a client at 2.0 is
        // offered 1.5 too.
        if (offer == updates_.end() || offer->second.version == ver) {
            // Any XML element would count as an entry of the reply, so "no update" is a
            // body without elements.
            reply(message, 200, kText, "no update", "no update for " + appId + " " + ver);
            return;
        }
        const UpdateOffer& o = offer->second;
        reply(message, 200, kXml,
              "<update><updateFileName>" + xmlEscape(o.fileName) + "</updateFileName>" +
                  "<updateFileUrl>" + xmlEscape(o.fileUrl) + "</updateFileUrl>" + "<fileSize>" +
                  xmlEscape(o.fileSize) + "</fileSize>" + "<version>" + xmlEscape(o.version) +
                  "</version></update>",
              "update " + o.version + " for " + appId + " " + ver);
        return;
    }
    reply(message, 404, kXml, "<error>no such request</error>", "unknown path");
}

}  // namespace tessera::soup
