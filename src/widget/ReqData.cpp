/*
 * Encodes query values and reads whole bodies from a file or over HTTP. Both readers return no
 * value on failure, so an empty string means an empty file or body.
 */
#include "widget/ReqData.h"

#include <glib.h>
#include <libsoup/soup.h>

#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/RegularFile.h"
#include "util/TextCoding.h"

namespace tessera {

std::string encodeQueryValue(std::string_view value) {
    // Keeps "*" as well: "a*b c" becomes "a*b%20c".
    return percentEncode(value, "*");
}

std::optional<std::string> readWholeFile(const std::string& path) {
    Result<std::string> bytes = readRegularFile(path);
    if (!bytes) {
        return std::nullopt;
    }
    return std::move(bytes).value();
}

std::optional<std::string> fetchHttpBody(const std::string& address) {
    if (!address.starts_with("http://")) {
        return std::nullopt;
    }
    // The same time-out as the platform server's requests.
    GRefPtr<SoupSession> session = adoptGRef(soup_session_new_with_options("timeout", 90, nullptr));
    GRefPtr<SoupMessage> message = adoptGRef(soup_message_new("GET", address.c_str()));
    if (!message) {
        consoleLog("not a valid address: " + address);
        return std::nullopt;
    }
    GErrorOut error;
    // Blocks the calling thread until the reply is complete or fails.
    GUniquePtr<GBytes> body(
        soup_session_send_and_read(session.get(), message.get(), nullptr, error.out()));
    if (!body) {
        consoleLog(format("error=%@", error.message()));
        return std::nullopt;
    }
    // An error status still comes with a body, so a non-null body alone does not mean success.
    guint status = soup_message_get_status(message.get());
    if (status < 200 || status >= 300) {
        consoleLog(format("report status=%d", static_cast<int>(status)));
        return std::nullopt;
    }
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    // GLib may give a null pointer for an empty body. The explicit size keeps zero bytes inside
    // the body.
    return std::string(data ? data : "", size);
}

}  // namespace tessera
