// Fresh settings for `tessera keygen` and `tessera new` (generateSettings and
// writeSettingsFile of widget/Packager.h).
#include <glib.h>
#include <openssl/rand.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "widget/FileTree.h"
#include "widget/Packager.h"

namespace tessera {

namespace {

// Unbiased random number below the bound.
uint32_t randomBelow(uint32_t bound) {
    uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    uint32_t value;
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
            return UINT32_MAX;
        }
    } while (value >= limit);
    return value % bound;
}

std::optional<std::string> randomText(std::string_view alphabet, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint32_t index = randomBelow(static_cast<uint32_t>(alphabet.size()));
        if (index == UINT32_MAX) {
            return std::nullopt;
        }
        out += alphabet[index];
    }
    return out;
}

constexpr std::string_view kLettersDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kPrintable =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "!#$%&()*+,-./:;<=>?@[]^_{|}~";

}  // namespace

Result<Settings> generateSettings() {
    namespace keys = settings_keys;
    Settings settings;
    auto key = randomText(kPrintable, 64);
    auto passphrase = randomText(kLettersDigits, 32);
    if (!key || !passphrase) {
        return Error{"the system's random number generator failed"};
    }
    CipherTable table;
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint8_t>(i);
    }
    for (size_t i = table.size() - 1; i > 0; --i) {
        uint32_t j = randomBelow(static_cast<uint32_t>(i + 1));
        if (j == UINT32_MAX) {
            return Error{"the system's random number generator failed"};
        }
        std::swap(table[i], table[j]);
    }
    nlohmann::json digestTexts = nlohmann::json::array();
    for (size_t length : kDigestTextLengths) {
        auto text = randomText(kLettersDigits, length);
        if (!text) {
            return Error{"the system's random number generator failed"};
        }
        digestTexts.push_back(*text);
    }
    settings.set(keys::kPlatformServerAddress, "");
    settings.set(keys::kDigestTexts, digestTexts);
    settings.set(keys::kFileCipherKey, *key);
    settings.set(keys::kFileCipherTable, Settings::tableToHex(table));
    settings.set(keys::kBridgePassphrase, *passphrase);
    settings.set(keys::kImDomain, "");
    settings.set(keys::kReachabilityHost, "");
    settings.set(keys::kPaymentScheme, "");
    settings.set(keys::kPaymentStorePage, "");
    settings.set(keys::kNominatimAddress, "");
    settings.set(keys::kCameraSource, "");
    settings.set(keys::kAudioSource, "");
    settings.set(keys::kAudioSink, "");
    settings.set(keys::kGpsdAddress, "localhost:2947");
    settings.set(keys::kIioRoot, "/sys/bus/iio/devices");
    settings.set(keys::kFileExtraRoots, nlohmann::json::array());
    return settings;
}

Status writeSettingsFile(const Settings& settings, const std::string& path, ExistingFile existing) {
    if (existing == ExistingFile::Refuse && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        return Error{path + " exists; it is left as it is"};
    }
    return writeFileAtomically(path, settings.json().dump(2) + "\n", 0600);
}

}  // namespace tessera
