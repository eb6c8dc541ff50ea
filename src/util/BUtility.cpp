#include "util/BUtility.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "util/AppEnvironment.h"
#include "util/GLibPtr.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr double kUnknownMemory = 2147483647;

std::string readFirstLine(const char* path) {
    char* raw = nullptr;
    if (!g_file_get_contents(path, &raw, nullptr, nullptr)) {
        return {};
    }
    GUniqueString contents(raw);
    std::string text(raw);
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

std::string joinPath(std::string_view folder, std::string_view component) {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    std::string out(folder);
    if (component.empty()) {
        return out;
    }
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    out += component;
    return out;
}

// Reads up to two leading hexadecimal digits the way a hex scanner does: digits that
// cannot be read end the number, and no digits at all count as 0.
int scanHexPair(std::string_view pair) {
    int value = 0;
    for (char c : pair) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

// --- Device facts -------------------------------------------------------------------

bool BUtility::isIpad() {
    return AppEnvironment::current().device().isTablet() || getScreenWidth() == 768 ||
           getDeviceVer().starts_with("iPad");
}

bool BUtility::isSimulator() {
    // There is no simulator of this platform: code written for one never runs here.
    return false;
}

std::string BUtility::getDeviceVer() {
    struct utsname name {};
    if (uname(&name) != 0) {
        return "unknown";
    }
    return name.machine;
}

std::string BUtility::platform() {
    return getDeviceVer();
}

std::string BUtility::getDeviceIdentifyNo() {
    // An application-specific identifier derived from the machine id, so two
    // applications on one machine cannot correlate their users through it and the
    // machine id itself never leaves the machine.
    std::string machineId = readFirstLine("/etc/machine-id");
    if (machineId.empty()) {
        machineId = readFirstLine("/var/lib/dbus/machine-id");
    }
    std::string application =
        "tessera:" + AppEnvironment::current().infoList().bundleIdentifier().value_or("");
    GUniqueString digest(g_compute_hmac_for_string(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(machineId.data()), machineId.size(),
        application.c_str(), static_cast<gssize>(application.size())));
    // Forty hexadecimal digits, the length of the identifiers pages have always seen.
    return std::string(digest.get()).substr(0, 40);
}

bool BUtility::isValidateOrientation(int orientation) {
    return orientation >= 1 && orientation <= 4;
}

// --- Screen -------------------------------------------------------------------------

// The screen is reported upright, whichever way the device is held, as the phone
// reports it; the application's frame has no status bar inside it here, so it is the
// whole screen of the device profile. The views take the interface's turned size from
// the controller.
int BUtility::getScreenWidth() {
    return AppEnvironment::current().device().uprightWidth();
}

int BUtility::getScreenHeight() {
    return AppEnvironment::current().device().uprightHeight();
}

std::string BUtility::getScreenWAndH() {
    const DeviceProfile& device = AppEnvironment::current().device();
    return format("%d*%d", device.uprightWidth(), device.uprightHeight());
}

// --- Colours ------------------------------------------------------------------------

Color BUtility::colorWithHexString(std::string_view text) {
    while (!text.empty() && g_ascii_isspace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && g_ascii_isspace(text.back())) {
        text.remove_suffix(1);
    }
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(g_ascii_toupper(c));
    }
    Color black{0, 0, 0, 1};
    if (upper.size() <= 5) {
        return black;
    }
    std::string_view digits(upper);
    if (digits.starts_with("0X")) {
        digits.remove_prefix(2);
    }
    if (digits.starts_with("#")) {
        digits.remove_prefix(1);
    }
    if (digits.size() != 6) {
        return black;
    }
    return Color{scanHexPair(digits.substr(0, 2)) / 255.0, scanHexPair(digits.substr(2, 2)) / 255.0,
                 scanHexPair(digits.substr(4, 2)) / 255.0, 1};
}

// --- Folders and files --------------------------------------------------------------

std::string BUtility::getDocumentsPath(std::string_view relative) {
    return joinPath(AppEnvironment::current().documentsPath(), relative);
}

std::string BUtility::getResPath(std::string_view relative) {
    return joinPath(AppEnvironment::current().bundlePath(), relative);
}

int BUtility::fileisDirectoy(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return -1;
    }
    return S_ISDIR(info.st_mode) ? 1 : 0;
}

// --- Memory -------------------------------------------------------------------------

double BUtility::usedMemory() {
    std::string statm = readFirstLine("/proc/self/statm");
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (std::sscanf(statm.c_str(), "%llu %llu", &size, &resident) != 2) {
        return kUnknownMemory;
    }
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0) {
        return kUnknownMemory;
    }
    return static_cast<double>(resident) * static_cast<double>(pageSize) / 1024.0 / 1024.0;
}

double BUtility::availableMemory() {
    char* raw = nullptr;
    if (!g_file_get_contents("/proc/meminfo", &raw, nullptr, nullptr)) {
        return kUnknownMemory;
    }
    GUniqueString contents(raw);
    const char* line = std::strstr(raw, "MemFree:");
    unsigned long long kilobytes = 0;
    if (line == nullptr || std::sscanf(line, "MemFree: %llu kB", &kilobytes) != 1) {
        return kUnknownMemory;
    }
    return static_cast<double>(kilobytes) / 1024.0;
}

// --- Received text ------------------------------------------------------------------

std::optional<std::string> BUtility::getTransferredString(std::string_view bytes) {
    // NUL is a character of its own in UTF-8 (never part of a longer sequence), so
    // leaving it out before validating gives the same answer as validating first.
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        if (c != '\0' && c != '\r' && c != '\n') {
            out += c;
        }
    }
    if (!isValidUtf8(out)) {
        return std::nullopt;
    }
    return out;
}

// --- Log file -----------------------------------------------------------------------

void BUtility::writeLog(std::string_view text) {
    const std::string& home = AppEnvironment::current().homePath();
    if (home.empty()) {
        // Without a home there is no log file to write; "/tmp/log.txt" of the machine
        // is not ours to touch.
        return;
    }
    std::string path = format("%@/tmp/log.txt", home);
    GUniqueString folder(g_path_get_dirname(path.c_str()));
    g_mkdir_with_parents(folder.get(), 0700);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // 12-hour clock without a marker, as the log file has always been written.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %I:%M:%S", &local);
    std::string line = format("%@:  %@\r\n", stamp, text);

    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        consoleLog("cannot open the log file " + path);
        return;
    }
    size_t written = 0;
    while (written < line.size()) {
        ssize_t n = write(fd, line.data() + written, line.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    close(fd);
}

}  // namespace tessera
