/*
 * Turns the file a page address names into UTF-8 page text, deciphering it on the way when its
 * last bytes mark it as enciphered. decryptWithPath drives the steps: localPathOf gives a path,
 * the whole file is read, pageText deciphers and checks it, and the append text is joined last. A
 * step that fails yields no value and ends the chain, so no partial page is returned.
 */
#include "widget/FileEncrypt.h"

#include <glib.h>

#include <vector>

#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"
#include "widget/ReqData.h"
#include "widget/encrypt.h"

namespace tessera {

namespace {

std::optional<std::string> utf8Text(std::string text) {
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::string> FileEncrypt::localPathOf(const std::string& url) {
    if (url.starts_with("file://")) {
        // The query and the fragment belong to the page; a file name's own '?' and '#'
        // are percent-encoded in its address.
        const std::string file = url.substr(0, url.find_first_of("?#"));
        GUniqueString path(g_filename_from_uri(file.c_str(), nullptr, nullptr));
        if (!path) {
            return std::nullopt;
        }
        return std::string(path.get());
    }
    if (url.find("://") != std::string::npos) {
        return std::nullopt;
    }
    return url;
}

bool FileEncrypt::isEncrypted(std::string_view bytes) {
    return endsWithEncryptionMarker(bytes);
}

std::optional<std::string> FileEncrypt::pageText(std::string_view content,
                                                 const Settings& settings) {
    // The marker is 17 bytes long, so content of 16 bytes or fewer is taken as plain before the
    // marker is looked for.
    if (content.size() <= 16 || !isEncrypted(content)) {
        return utf8Text(std::string(content));
    }
    auto key = settings.fileCipherKey();
    auto table = settings.fileCipherTable();
    if (!key || !table) {
        // A faulty key is reported first; the table's error shows only when the key is present.
        consoleLog("cannot read an encrypted widget file: " + (key ? table.error() : key.error()));
        return std::nullopt;
    }
    // The source is copied into a buffer one byte longer, ending in a zero byte, and the
    // deciphered text ends at its first zero byte.
    std::vector<uint8_t> source(content.size() + 1, 0);
    std::copy(content.begin(), content.end(), source.begin());
    std::vector<uint8_t> destination(content.size(), 0);
    size_t length =
        decode_by_userkey(source.data(), content.size(), destination.data(), *key, *table);
    std::string text(reinterpret_cast<const char*>(destination.data()), length);
    size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return utf8Text(std::move(text));
}

std::optional<std::string> FileEncrypt::decryptWithPath(
    const std::string& url, const std::optional<std::string>& appendData,
    const Settings& settings) {
    NSLog("decryptWithPath: ur is %@", url);
    std::optional<std::string> path = localPathOf(url);
    std::optional<std::string> content = path ? readWholeFile(*path) : std::nullopt;
    if (!content) {
        return std::nullopt;
    }
    std::optional<std::string> text = pageText(*content, settings);
    if (!text) {
        return std::nullopt;
    }
    // The append text is added after deciphering and is not checked for UTF-8 here.
    if (appendData) {
        return format("%@%@", *text, *appendData);
    }
    return text;
}

std::optional<std::string> FileEncrypt::decryptWithPath(
    const std::string& url, const std::optional<std::string>& appendData) {
    return decryptWithPath(url, appendData, AppEnvironment::current().settings());
}

}  // namespace tessera
