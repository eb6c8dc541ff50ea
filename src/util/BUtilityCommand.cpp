#include "util/BUtility.h"

#include "util/TextCoding.h"

namespace tessera {

namespace {

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c) {
    return isAsciiAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Splits on every occurrence of the separator; empty pieces are kept, so "a&&b" gives
// three pieces and "" gives one empty piece.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

// The URL is taken apart by hand on purpose: a general URL parser would lower-case the
// host (object and method names are case-sensitive) and might re-encode the query,
// which would change the arguments the page sent.
std::optional<std::vector<std::string>> BUtility::convertToArray(std::string_view url) {
    // 1. The scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(url[0])) {
        return std::nullopt;
    }
    for (size_t i = 1; i < colon; ++i) {
        if (!isSchemeChar(url[i])) {
            return std::nullopt;
        }
    }
    std::vector<std::string> array;
    array.emplace_back(url.substr(0, colon));

    std::string_view rest = url.substr(colon + 1);
    // A fragment is never part of the command.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }

    // 2. The host, when the URL has one ("//" authority up to the path or the query).
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t hostEnd = rest.find_first_of("/?");
        std::string_view host = rest.substr(0, hostEnd);
        rest = hostEnd == std::string_view::npos ? std::string_view{} : rest.substr(hostEnd);
        if (host.find('.') != std::string_view::npos) {
            for (std::string_view component : splitKeepingEmpty(host, '.')) {
                array.emplace_back(component);
            }
        }
    }

    // 3. The arguments: split while still encoded, then decode each piece, so that an
    // encoded "&" stays inside its argument.
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        for (std::string_view piece : splitKeepingEmpty(rest.substr(question + 1), '&')) {
            std::optional<std::string> decoded = percentDecodeUtf8(piece);
            if (!decoded) {
                return std::nullopt;
            }
            array.push_back(std::move(*decoded));
        }
    }
    return array;
}

}  // namespace tessera
