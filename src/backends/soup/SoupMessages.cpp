/*
 * Turns a request into a libsoup message and turns reply heads, GLib errors and wrong body lengths
 * into the client's own types. SoupHttpClient calls makeMessage before it sends, readHead once the
 * send has ended, even in failure, and the error helpers when something goes wrong or the body
 * ends. Nothing is kept here between calls: results travel in return values and in the two out
 * parameters, `failure` and `response`.
 */
#include "backends/soup/SoupMessages.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>

#include "backends/soup/SegmentedInputStream.h"
#include "util/Format.h"

namespace tessera::soup {

namespace {

// The comparison ignores case, so HTTPS passes; text without a scheme gives null and is refused.
bool hasHttpScheme(const std::string& url) {
    GUniqueString scheme(g_uri_parse_scheme(url.c_str()));
    return scheme && (g_ascii_strcasecmp(scheme.get(), "http") == 0 ||
                      g_ascii_strcasecmp(scheme.get(), "https") == 0);
}

// The MIME type for a file part, from its name.
std::string mimeTypeFor(const std::string& fileName) {
    // Only the name is passed, no contents, so the guess does not open the file.
    GUniqueString guessed(g_content_type_guess(fileName.c_str(), nullptr, 0, nullptr));
    GUniqueString mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
    return mime ? mime.get() : "application/octet-stream";
}

// Sets a multipart/form-data body on the message. libsoup's multipart encoder writes the
// framing (boundary, part headers, file names); each file's contents stand in it as a
// random marker, and the body is sent as that framing with the files streamed from disk
// where the markers were.
Result<uint64_t> setMultipartBody(SoupMessage* message, const HttpMultipartForm& form) {
    std::unique_ptr<SoupMultipart, decltype(&soup_multipart_free)> multipart(
        soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART), soup_multipart_free);
    for (const auto& [name, value] : form.fields) {
        soup_multipart_append_form_string(multipart.get(), name.c_str(), value.c_str());
    }
    // The random part keeps a marker from matching text in a field, and the index tells the files
    // apart: the second file's marker ends in "-1>>".
    GUniqueString nonce(g_uuid_string_random());
    std::vector<std::string> markers;
    std::vector<uint64_t> sizes;
    for (size_t i = 0; i < form.files.size(); ++i) {
        const HttpFormFile& file = form.files[i];
        GStatBuf info;
        // Only a regular file has a size that can be promised ahead, so a folder or a pipe is
        // refused here. The size read now becomes part of the announced body length.
        if (g_stat(file.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            return Error{"a file of the form cannot be read"};
        }
        // `sizes`, `markers` and `form.files` share their indexes, which the loop that cuts the
        // framing relies on.
        sizes.push_back(static_cast<uint64_t>(info.st_size));
        markers.push_back(format("<<tessera-file-%@-%@>>", nonce.get(), std::to_string(i)));
        GUniquePtr<GBytes> marker(g_bytes_new(markers.back().data(), markers.back().size()));
        std::string type = file.contentType.empty() ? mimeTypeFor(file.fileName) : file.contentType;
        soup_multipart_append_form_file(multipart.get(), file.name.c_str(), file.fileName.c_str(),
                                        type.c_str(), marker.get());
    }
    // These headers are scratch space: libsoup writes the Content-Type with its boundary into
    // them, and only that value is carried over to the real message.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_MULTIPART);
    GBytes* framed = nullptr;
    soup_multipart_to_message(multipart.get(), headers, &framed);
    GUniquePtr<GBytes> framedBody(framed);
    const char* type = soup_message_headers_get_one(headers, "Content-Type");
    // Copied before the headers are released, because `type` points into them.
    std::string contentType = type ? type : SOUP_FORM_MIME_TYPE_MULTIPART;
    soup_message_headers_unref(headers);

    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(framedBody.get(), &size));
    std::string text(data ? data : "", size);
    std::vector<BodySegment> segments;
    uint64_t total = 0;
    size_t from = 0;
    // Markers appear in the order the files were appended, so each search starts where the last
    // marker ended. With 200 bytes of framing before one marker, a 5000-byte file and 60 bytes
    // after, the segments are 200, 5000 and 60 and the total is 5260. Without files the whole
    // framing becomes one segment.
    for (size_t i = 0; i < markers.size(); ++i) {
        size_t at = text.find(markers[i], from);
        if (at == std::string::npos) {
            return Error{"the multipart body cannot be framed"};
        }
        segments.push_back(BodySegment{text.substr(from, at - from), {}, 0});
        segments.push_back(BodySegment{{}, form.files[i].path, sizes[i]});
        from = at + markers[i].size();
    }
    segments.push_back(BodySegment{text.substr(from), {}, 0});
    for (const BodySegment& segment : segments) {
        total += segment.size();
    }
    GRefPtr<GInputStream> stream = adoptGRef(newSegmentedInputStream(std::move(segments)));
    // The total must be the exact sum of the segments, since it is announced to the server as the
    // body's length.
    soup_message_set_request_body(message, contentType.c_str(), stream.get(),
                                  static_cast<gssize>(total));
    return total;
}

}  // namespace

Result<PreparedMessage> makeMessage(const HttpRequest& request, HttpErrorKind& failure) {
    // Set first, so that only the file branch below has to change it.
    failure = HttpErrorKind::InvalidAddress;
    if (!hasHttpScheme(request.url)) {
        return Error{"not an http:// or https:// address"};
    }
    GErrorOut error;
    GUniquePtr<GUri> uri(
        g_uri_parse(request.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), error.out()));
    // An address can parse and still have an empty host; no error is set then, and the text falls
    // back to "no host".
    if (!uri || !g_uri_get_host(uri.get()) || !*g_uri_get_host(uri.get())) {
        return Error{std::string("not a valid address: ") + (error ? error.message() : "no host")};
    }
    const char* method = request.method == HttpMethod::Post ? SOUP_METHOD_POST : SOUP_METHOD_GET;
    PreparedMessage prepared;
    prepared.message = adoptGRef(soup_message_new_from_uri(method, uri.get()));
    if (!prepared.message) {
        return Error{"not a valid address"};
    }
    SoupMessageHeaders* headers = soup_message_get_request_headers(prepared.message.get());
    for (const auto& [name, value] : request.headers) {
        // Appending keeps repeated names as separate headers. The body calls below set
        // Content-Type themselves.
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    // A form takes precedence over `request.body`; a GET ignores both.
    if (request.method == HttpMethod::Post && request.multipartForm) {
        auto size = setMultipartBody(prepared.message.get(), *request.multipartForm);
        if (!size) {
            failure = HttpErrorKind::File;
            return Error{size.error()};
        }
        prepared.bodySize = *size;
    } else if (request.method == HttpMethod::Post) {
        // The bytes are copied because an asynchronous send goes on after the request object is
        // gone.
        GUniquePtr<GBytes> body(g_bytes_new(request.body.data(), request.body.size()));
        soup_message_set_request_body_from_bytes(prepared.message.get(),
                                                 request.contentType.c_str(), body.get());
        prepared.bodySize = request.body.size();
    }
    return prepared;
}

// After a send that got no reply the status is 0. The header list is cleared first, so a second
// call does not pile up entries.
void readHead(SoupMessage* message, HttpResponse& response) {
    response.status = static_cast<int>(soup_message_get_status(message));
    const char* reason = soup_message_get_reason_phrase(message);
    response.reason = reason ? reason : "";
    response.headers.clear();
    SoupMessageHeaders* headers = soup_message_get_response_headers(message);
    if (headers) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer data) {
                // Runs once per value, so several Set-Cookie headers stay separate entries.
                static_cast<HttpHeaders*>(data)->emplace_back(name, value);
            },
            &response.headers);
        // A chunked reply leaves `expectedLength` as it was; when that is unset, truncation() has
        // nothing to compare and reports no error.
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
            response.expectedLength =
                static_cast<uint64_t>(soup_message_headers_get_content_length(headers));
        }
    }
    // libsoup updates the message's address when it follows a redirect, so this is where the reply
    // came from.
    if (GUri* uri = soup_message_get_uri(message)) {
        GUniqueString text(g_uri_to_string(uri));
        response.finalUrl = text ? text.get() : "";
    }
}

// Whatever matches none of the tests counts as Network, including the cancellation that aborting a
// session causes.
HttpError errorFrom(const GError* error) {
    if (!error) {
        return HttpError{HttpErrorKind::Network, "the request failed"};
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return HttpError{HttpErrorKind::TimedOut, error->message};
    }
    if (error->domain == bodyFileErrorQuark()) {
        return HttpError{HttpErrorKind::File, error->message};
    }
    if (error->domain == G_TLS_ERROR) {
        return HttpError{HttpErrorKind::Tls, error->message};
    }
    return HttpError{HttpErrorKind::Network, error->message};
}

// With 1000 bytes announced, 400 received gives an error and 1000 gives none.
std::optional<HttpError> truncation(const HttpResponse& response, uint64_t received) {
    if (!response.expectedLength || received >= *response.expectedLength ||
        response.status == 204 || response.status == 304 || response.status < 200) {
        return std::nullopt;
    }
    std::optional<std::string> coding = response.header("Content-Encoding");
    if (coding && g_ascii_strcasecmp(coding->c_str(), "identity") != 0) {
        return std::nullopt;
    }
    return HttpError{HttpErrorKind::Network,
                     format("the connection closed after %@ of %@ bytes", std::to_string(received),
                            std::to_string(*response.expectedLength))};
}

// `limit` is the allowed size, not the reply's; callers get here only once they have received more
// than that, so a body of exactly the limit passes.
HttpError tooLarge(uint64_t limit) {
    return HttpError{HttpErrorKind::TooLarge,
                     format("the reply is larger than %@ bytes", std::to_string(limit))};
}

}  // namespace tessera::soup
