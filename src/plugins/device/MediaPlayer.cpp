/*
 * Turns the path a page gives into an address and shows the player on it. A web address is escaped
 * and parsed, a local path is checked for access and turned into a file URI; both end in the same
 * variable, and without an address the page gets a fault. The returned screen is kept in screen_,
 * which ties it to this object's life.
 */
#include "plugins/device/MediaPlayer.h"

#include <glib.h>

#include "plugins/device/EUExVideo.h"
#include "util/GLibPtr.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {
constexpr int kNoFile = 1210102;
constexpr int kNoAddress = 1210103;
constexpr std::string_view kMethod = "uexVideo.open";
// What an address keeps as it stands: the reserved characters and escapes already there.
constexpr std::string_view kAddressCharacters = ":/?#[]@!$&'()*+,;=%";
}  // namespace

MediaPlayer::MediaPlayer(EUExVideo& euex) : euexObj(euex) {}

MediaPlayer::~MediaPlayer() = default;

std::optional<std::string> MediaPlayer::webAddress(const std::string& resolved) {
    // Spaces become %20 while an escape such as %41 stays, because % is among the kept characters.
    std::string address = percentEncode(resolved, kAddressCharacters);
    if (!g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        return std::nullopt;
    }
    GUniqueString scheme(g_uri_parse_scheme(address.c_str()));
    if (!scheme) {
        return std::nullopt;
    }
    return address;
}

void MediaPlayer::open(const std::string& pagePath) {
    std::optional<std::string> resolved = euexObj.absPath(pagePath);
    if (!resolved) {
        euexObj.sendFault(kNoAddress);
        return;
    }
    std::optional<std::string> address;
    if (resolved->starts_with("http:") || resolved->starts_with("https:")) {
        address = webAddress(*resolved);
    } else {
        // The access check starts from the page's own path, not from the resolved one.
        std::optional<std::string> file =
            euexObj.confinedFilePath(pagePath, FileAccess::Read, kMethod);
        if (!file || !g_file_test(file->c_str(), G_FILE_TEST_IS_REGULAR)) {
            euexObj.sendFault(kNoFile);
            return;
        }
        // Also escapes characters such as spaces; a null result leaves address empty and ends in
        // kNoAddress.
        GUniqueString uri(g_filename_to_uri(file->c_str(), nullptr, nullptr));
        if (uri) {
            address = uri.get();
        }
    }
    if (!address) {
        euexObj.sendFault(kNoAddress);
        return;
    }
    // The player closes itself at the end and on errors; the page hears nothing of it.
    screen_ = platform().videoPlayer->showPlayer(*address, [] {});
}

}  // namespace tessera
