// The URL operations of BUtility: resolving a page's relative texts against its address.

#include "util/BUtility.h"

#include <climits>

#include "util/Log.h"

namespace tessera {

namespace {

bool startsWithAny(std::string_view text, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        if (text.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

// A cut stops once the last "/" lies within the first seven characters: that slash
// belongs to the scheme ("http://", "file://"), and the root is as far as ".." goes.
constexpr int kSchemeSlashLimit = 7;

}  // namespace

int BUtility::lastIndexOf(std::string_view text, char findChar) {
    size_t position = text.rfind(findChar);
    if (position == std::string_view::npos) {
        return INT_MAX;
    }
    return static_cast<int>(position) + 1;
}

std::optional<std::string> BUtility::makeUrl(const std::optional<std::string>& base,
                                             const std::optional<std::string>& relative) {
    if (!relative || !base) {
        return std::nullopt;
    }
    const std::string& baseText = *base;
    std::string rest = *relative;

    // 1. Texts that already name their place are left as they are. A file URL is one of
    //    them: joined to the page's folder it would name nothing.
    if (startsWithAny(rest, {"http://", "https://", "wgts://", "wgt://", "res://", "file://"})) {
        return rest;
    }

    // 2. A host-root path on a web page: the page's scheme and host, then the path. Secure
    //    pages are web pages too, so they take this branch as well.
    if (rest.starts_with("/") && startsWithAny(baseText, {"http://", "https://"})) {
        size_t from = 0;
        size_t hostEnd = std::string::npos;
        for (int hit = 0; hit < 3; ++hit) {
            hostEnd = baseText.find('/', from);
            if (hostEnd == std::string::npos) {
                break;
            }
            from = hostEnd + 1;
        }
        return baseText.substr(0, hostEnd) + rest;
    }

    // 3. Parent steps: every "../" counts, and everything up to it is dropped.
    int parentSteps = 0;
    for (size_t hit = rest.find("../"); hit != std::string::npos; hit = rest.find("../")) {
        ++parentSteps;
        rest.erase(0, hit + 3);
    }

    // 4. Cut the page's own name, then one folder per parent step, never into the
    //    scheme.
    std::string cut = baseText;
    for (int step = 0; step <= parentSteps; ++step) {
        int slash = lastIndexOf(cut, '/');
        if (slash == INT_MAX || slash <= kSchemeSlashLimit) {
            break;
        }
        cut.erase(static_cast<size_t>(slash - 1));
    }

    std::string result = format("%@/%@", cut, rest);
    DevNSLog("inbaseUrl out=%@", result);
    return result;
}

std::string BUtility::stringToUrl(const std::string& text) {
    // Escapes what may not stand in a URL (controls, space, non-ASCII and the few
    // excluded punctuation marks) and keeps everything else, including "%" so that
    // escapes already present are not escaped twice.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool escape = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' ||
                      c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (escape) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace tessera
