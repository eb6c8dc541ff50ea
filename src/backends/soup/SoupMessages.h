#pragma once

// Turning the port's requests into libsoup messages and libsoup's replies and errors back
// into the port's terms, for SoupHttpClient.

#include <libsoup/soup.h>

#include <cstdint>
#include <optional>

#include "platform/HttpClient.h"
#include "util/GLibPtr.h"
#include "util/Result.h"

namespace tessera::soup {

struct PreparedMessage {
    GRefPtr<SoupMessage> message;
    // The length of the request body (0 for a GET).
    uint64_t bodySize = 0;
};

// The message for the request, with its headers and, for a POST, its body (a multipart
// form with the files streamed from disk, or the bytes given); an error, with its kind
// in `failure`, when the request cannot be made (not an HTTP address, a file that cannot
// be sent).
Result<PreparedMessage> makeMessage(const HttpRequest& request, HttpErrorKind& failure);
// The status and the headers of the reply.
void readHead(SoupMessage* message, HttpResponse& response);
HttpError errorFrom(const GError* error);
// A body that ends before the length its head announced came over a connection that
// closed early; libsoup reports that as a normal end, so it is checked here. The check
// holds for bodies without a content coding only (a coded body's length is that of the
// coded bytes) and for statuses that have a body.
std::optional<HttpError> truncation(const HttpResponse& response, uint64_t received);
HttpError tooLarge(uint64_t limit);

}  // namespace tessera::soup
