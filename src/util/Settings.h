#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace tessera {

// The names of the build settings. A settings file is a JSON object with these keys;
// keys it leaves out keep the value of the file below it (or their default).
namespace settings_keys {
inline constexpr std::string_view kPlatformServerAddress = "platformServer.address";
// Four ASCII texts of 22, 21, 22 and 22 characters shared with the platform server.
inline constexpr std::string_view kDigestTexts = "platformServer.digestTexts";
inline constexpr std::string_view kFileCipherKey = "fileCipher.key";
// 256 bytes written as 512 hexadecimal digits; a permutation of 0..255.
inline constexpr std::string_view kFileCipherTable = "fileCipher.initialTable";
inline constexpr std::string_view kBridgePassphrase = "bridgeScript.passphrase";
inline constexpr std::string_view kImDomain = "im.domain";
inline constexpr std::string_view kReachabilityHost = "reachability.probeHost";
inline constexpr std::string_view kPaymentScheme = "payment.clientScheme";
inline constexpr std::string_view kPaymentStorePage = "payment.storePage";
inline constexpr std::string_view kNominatimAddress = "geocoder.nominatimAddress";
// A GStreamer pipeline fragment that stands for the camera (videotestsrc, v4l2src
// device=/dev/video2); empty or missing: the camera portal, PipeWire, then V4L2.
inline constexpr std::string_view kCameraSource = "camera.source";
// GStreamer pipeline fragments for the microphone of clips and the output of the player;
// empty or missing: clips are recorded without sound, the player uses autoaudiosink.
inline constexpr std::string_view kAudioSource = "audio.source";
inline constexpr std::string_view kAudioSink = "audio.sink";
inline constexpr std::string_view kGpsdAddress = "gpsd.address";
inline constexpr std::string_view kIioRoot = "iio.root";
// Absolute paths of folders that pages may read and write besides the application's home.
inline constexpr std::string_view kFileExtraRoots = "files.extraRoots";
}  // namespace settings_keys

inline constexpr std::array<size_t, 4> kDigestTextLengths = {22, 21, 22, 22};

using CipherTable = std::array<uint8_t, 256>;

// The settings of one build: Settings.json in the bundle, overridden key by key by the
// file given with --settings. Several values are secrets (the cipher key and table, the
// bridge passphrase, the digest texts): no message this class produces ever quotes a
// value, and nothing here prints or logs one.
class Settings {
  public:
    Settings() = default;

    // Reads a settings file. Fails when it cannot be read, is not JSON or is not a JSON
    // object; the error names the file and the position, never the content.
    static Result<Settings> fromFile(const std::string& path);
    static Result<Settings> fromJsonText(std::string_view text, std::string_view origin);

    // Every key of the other settings replaces the same key here.
    void overrideWith(const Settings& other);

    bool empty() const { return values_.empty(); }
    bool has(std::string_view key) const;
    // A string-valued setting; no value when missing or not a string.
    std::optional<std::string> text(std::string_view key) const;

    // The secrets, checked: the error names the key and what is wrong with it.
    Result<std::string> fileCipherKey() const;
    Result<CipherTable> fileCipherTable() const;
    Result<std::string> bridgeScriptPassphrase() const;
    Result<std::array<std::string, 4>> digestTexts() const;

    std::optional<std::string> platformServerAddress() const;
    std::optional<std::string> imDomain() const;
    std::optional<std::string> reachabilityProbeHost() const;
    std::optional<std::string> paymentClientScheme() const;
    std::optional<std::string> paymentStorePage() const;
    std::optional<std::string> nominatimAddress() const;
    std::string cameraSource() const;  // "" (found by itself) unless set
    std::string audioSource() const;   // "" (no sound) unless set
    std::string audioSink() const;     // "" (autoaudiosink) unless set
    std::optional<std::string> gpsdAddress() const;
    std::string iioRoot() const;  // "/sys/bus/iio/devices" unless set
    // The absolute paths listed in files.extraRoots; none unless set (entries that are not
    // absolute paths are left out and reported by problems()).
    std::vector<std::string> extraFileRoots() const;

    // Checks the type of every known key that is present and the form of the secrets;
    // one message per faulty key. Unknown keys are allowed (later builds may add some).
    std::vector<std::string> problems() const;

    // The settings as a JSON object, for writing a settings file. The caller writes it
    // to a file of its own; it must never reach a console or a log.
    const nlohmann::json& json() const { return values_; }
    void set(std::string_view key, nlohmann::json value);

    // Hexadecimal form of a table and back.
    static std::string tableToHex(const CipherTable& table);
    static Result<CipherTable> tableFromHex(std::string_view hex);

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace tessera
