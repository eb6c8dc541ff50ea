#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/Settings.h"

namespace tessera {

// Reads the page files of widgets that ship them enciphered: the text of a file,
// deciphered when it carries the encryption marker, used unchanged otherwise.
class FileEncrypt {
  public:
    // True when the bytes end with the 17-byte marker (callers pass more than 16 bytes).
    static bool isEncrypted(std::string_view bytes);

    // The page text of the file at the URL (a file URL, or a plain path), followed by the
    // append text when given. No value when the file cannot be read, its text (plain or
    // deciphered) is not UTF-8, or it is enciphered and the file cipher settings are
    // missing or faulty. The cipher key and table come from the current settings.
    static std::optional<std::string> decryptWithPath(const std::string& url,
                                                      const std::optional<std::string>& appendData);
    static std::optional<std::string> decryptWithPath(const std::string& url,
                                                      const std::optional<std::string>& appendData,
                                                      const Settings& settings);

    // The file a page URL names for decryptWithPath: a file URL without its query and
    // fragment, decoded, or a plain path as it is. No value for other URLs.
    static std::optional<std::string> localPathOf(const std::string& url);

    // The page text of content already read.
    static std::optional<std::string> pageText(std::string_view content, const Settings& settings);
};

}  // namespace tessera
