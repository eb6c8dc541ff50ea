/*
 * Holds one JSON object of build settings and answers typed questions about it. Text enters
 * through fromFile, which hands the content to fromJsonText; other settings can then be laid over
 * it with overrideWith or set. None of these steps checks the type of a single value, so the
 * readers do it at each call: plain settings treat a wrong type like a missing key, while the
 * secrets return an error telling the two apart. problems gathers one message for each known key
 * that is present but malformed.
 */
#include "util/Settings.h"

#include <glib.h>

#include "util/GLibPtr.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

namespace keys = settings_keys;

std::string keyName(std::string_view key) {
    return std::string(key);
}

}  // namespace

Result<Settings> Settings::fromFile(const std::string& path) {
    char* raw = nullptr;
    gsize length = 0;
    GErrorOut error;
    if (!g_file_get_contents(path.c_str(), &raw, &length, error.out())) {
        return Error{"cannot read the settings file " + path + ": " + error.message()};
    }
    // g_file_get_contents allocates the buffer and leaves freeing it to the caller; the view below
    // points into it, so contents has to stay in scope until parsing returns.
    GUniqueString contents(raw);
    return fromJsonText(std::string_view(raw, length), path);
}

Result<Settings> Settings::fromJsonText(std::string_view text, std::string_view origin) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's own message quotes the text around the fault, which may be a
        // secret; only the position is passed on.
        return Error{"the settings file " + std::string(origin) + " is not valid JSON (at byte " +
                     std::to_string(e.byte) + ")"};
    }
    // A bare list or number is valid JSON but is refused, because overrideWith and set index
    // values_ by key, which the library does not allow on such values.
    if (!parsed.is_object()) {
        return Error{"the settings file " + std::string(origin) + " does not hold a JSON object"};
    }
    Settings settings;
    settings.values_ = std::move(parsed);
    return settings;
}

// Only the top level is merged: a list such as files.extraRoots is replaced whole, not appended
// to. A null in other also replaces the value, and text then has no value for that key.
void Settings::overrideWith(const Settings& other) {
    for (const auto& [key, value] : other.values_.items()) {
        values_[key] = value;
    }
}

bool Settings::has(std::string_view key) const {
    return values_.contains(std::string(key));
}

std::optional<std::string> Settings::text(std::string_view key) const {
    auto it = values_.find(std::string(key));
    if (it == values_.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

// Adds the key or replaces its value, whatever the type; a wrong one shows only when a reader or
// problems looks at it.
void Settings::set(std::string_view key, nlohmann::json value) {
    values_[std::string(key)] = std::move(value);
}

// Uses find rather than text, which would merge a missing key and a wrong type into one answer. In
// the second test is_string has to come first, since get_ref throws when the value is not a
// string.
Result<std::string> Settings::fileCipherKey() const {
    auto it = values_.find(keyName(keys::kFileCipherKey));
    if (it == values_.end()) {
        return Error{"the setting " + keyName(keys::kFileCipherKey) + " is missing"};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        return Error{"the setting " + keyName(keys::kFileCipherKey) + " must be a non-empty text"};
    }
    return it->get<std::string>();
}

Result<CipherTable> Settings::fileCipherTable() const {
    auto it = values_.find(keyName(keys::kFileCipherTable));
    if (it == values_.end()) {
        return Error{"the setting " + keyName(keys::kFileCipherTable) + " is missing"};
    }
    if (!it->is_string()) {
        return Error{"the setting " + keyName(keys::kFileCipherTable) +
                     " must be a text of 512 hexadecimal digits"};
    }
    // The errors of tableFromHex begin with a verb so that they complete this sentence, as in "the
    // setting fileCipher.initialTable must hold only hexadecimal digits".
    auto table = tableFromHex(it->get_ref<const std::string&>());
    if (!table) {
        return Error{"the setting " + keyName(keys::kFileCipherTable) + " " + table.error()};
    }
    return std::move(table).value();
}

Result<std::string> Settings::bridgeScriptPassphrase() const {
    auto it = values_.find(keyName(keys::kBridgePassphrase));
    if (it == values_.end()) {
        return Error{"the setting " + keyName(keys::kBridgePassphrase) + " is missing"};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        return Error{"the setting " + keyName(keys::kBridgePassphrase) +
                     " must be a non-empty text"};
    }
    return it->get<std::string>();
}

Result<std::array<std::string, 4>> Settings::digestTexts() const {
    auto it = values_.find(keyName(keys::kDigestTexts));
    if (it == values_.end()) {
        return Error{"the setting " + keyName(keys::kDigestTexts) + " is missing"};
    }
    if (!it->is_array() || it->size() != 4) {
        return Error{"the setting " + keyName(keys::kDigestTexts) +
                     " must be a list of four texts"};
    }
    std::array<std::string, 4> texts;
    for (size_t i = 0; i < 4; ++i) {
        const auto& item = (*it)[i];
        if (!item.is_string()) {
            return Error{"the setting " + keyName(keys::kDigestTexts) +
                         " must be a list of four texts"};
        }
        texts[i] = item.get<std::string>();
        // size counts bytes, which equals characters for ASCII texts. The message counts from 1,
        // so a wrong length at i = 1 is reported as text 2, which must have 21 characters.
        if (texts[i].size() != kDigestTextLengths[i]) {
            return Error{"text " + std::to_string(i + 1) + " of the setting " +
                         keyName(keys::kDigestTexts) + " must have " +
                         std::to_string(kDigestTextLengths[i]) + " characters"};
        }
    }
    return texts;
}

std::optional<std::string> Settings::platformServerAddress() const {
    return text(keys::kPlatformServerAddress);
}
std::optional<std::string> Settings::imDomain() const {
    return text(keys::kImDomain);
}
std::optional<std::string> Settings::reachabilityProbeHost() const {
    return text(keys::kReachabilityHost);
}
std::optional<std::string> Settings::paymentClientScheme() const {
    return text(keys::kPaymentScheme);
}
std::optional<std::string> Settings::paymentStorePage() const {
    return text(keys::kPaymentStorePage);
}
std::optional<std::string> Settings::nominatimAddress() const {
    return text(keys::kNominatimAddress);
}
// An entry of another type, such as a number, gives the default too, because text has no value for
// it; the same holds for the two audio settings and iioRoot.
std::string Settings::cameraSource() const {
    return text(keys::kCameraSource).value_or("");
}
std::string Settings::audioSource() const {
    return text(keys::kAudioSource).value_or("");
}
std::string Settings::audioSink() const {
    return text(keys::kAudioSink).value_or("");
}
std::optional<std::string> Settings::gpsdAddress() const {
    return text(keys::kGpsdAddress);
}
std::string Settings::iioRoot() const {
    return text(keys::kIioRoot).value_or("/sys/bus/iio/devices");
}

std::vector<std::string> Settings::extraFileRoots() const {
    std::vector<std::string> roots;
    auto it = values_.find(keyName(keys::kFileExtraRoots));
    if (it == values_.end() || !it->is_array()) {
        return roots;
    }
    for (const auto& item : *it) {
        // Bad entries are skipped singly: ["/srv/a", "b", 3] yields only "/srv/a".
        if (item.is_string() && item.get_ref<const std::string&>().starts_with("/")) {
            roots.push_back(item.get<std::string>());
        }
    }
    return roots;
}

std::vector<std::string> Settings::problems() const {
    std::vector<std::string> found;
    // has comes first because at throws for a missing key, and leaving a setting out is not a
    // problem here.
    if (has(keys::kFileExtraRoots)) {
        const auto& roots = values_.at(keyName(keys::kFileExtraRoots));
        bool valid = roots.is_array();
        // Stops at the first bad entry, so the key gets one message however many are wrong; an
        // empty list passes.
        for (size_t i = 0; valid && i < roots.size(); ++i) {
            valid = roots[i].is_string() && roots[i].get_ref<const std::string&>().starts_with("/");
        }
        if (!valid) {
            found.push_back("the setting " + keyName(keys::kFileExtraRoots) +
                            " must be a list of absolute folder paths");
        }
    }
    for (std::string_view key :
         {keys::kPlatformServerAddress, keys::kImDomain, keys::kReachabilityHost,
          keys::kPaymentScheme, keys::kPaymentStorePage, keys::kNominatimAddress,
          keys::kCameraSource, keys::kAudioSource, keys::kAudioSink, keys::kGpsdAddress,
          keys::kIioRoot}) {
        if (has(key) && !values_.at(std::string(key)).is_string()) {
            found.push_back("the setting " + std::string(key) + " must be a text");
        }
    }
    // Each secret is read only when present, as its reader would otherwise report the missing key.
    // The value read is dropped and only the error text kept.
    if (has(keys::kFileCipherKey)) {
        if (auto key = fileCipherKey(); !key) {
            found.push_back(key.error());
        }
    }
    if (has(keys::kFileCipherTable)) {
        if (auto table = fileCipherTable(); !table) {
            found.push_back(table.error());
        }
    }
    if (has(keys::kBridgePassphrase)) {
        if (auto passphrase = bridgeScriptPassphrase(); !passphrase) {
            found.push_back(passphrase.error());
        }
    }
    if (has(keys::kDigestTexts)) {
        if (auto texts = digestTexts(); !texts) {
            found.push_back(texts.error());
        }
    }
    return found;
}

std::string Settings::tableToHex(const CipherTable& table) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(512);
    // High half first: 167 gives 167 >> 4 = 10 and 167 & 15 = 7, written "a7".
    for (uint8_t byte : table) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

Result<CipherTable> Settings::tableFromHex(std::string_view hex) {
    if (hex.size() != 512) {
        return Error{"must hold exactly 512 hexadecimal digits"};
    }
    CipherTable table{};
    std::array<bool, 256> seen{};
    for (size_t i = 0; i < 256; ++i) {
        int high = hexDigitValue(hex[2 * i]);
        int low = hexDigitValue(hex[2 * i + 1]);
        // A negative digit value must be caught before the two are combined, or the cast would
        // turn it into some valid byte. For "1f" the sum is 1 * 16 + 15 = 31.
        if (high < 0 || low < 0) {
            return Error{"must hold only hexadecimal digits"};
        }
        auto byte = static_cast<uint8_t>(high * 16 + low);
        // The 512 digits give exactly 256 bytes, so when none repeats, each value from 0 to 255
        // occurs once; refusing duplicates is the whole permutation test.
        if (seen[byte]) {
            return Error{"is not a permutation of the byte values 0 to 255"};
        }
        seen[byte] = true;
        table[i] = byte;
    }
    return table;
}

}  // namespace tessera
