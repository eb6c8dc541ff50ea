/*
 * Chooses where a new photo or clip is stored and what it is called. mediaFolder makes the folder;
 * nextSaveName reads the counter file in a folder, advances the number, writes it back and builds
 * the path from it. The counter is spent when the name is made, whether or not a file is stored
 * under it afterwards.
 */
#include "plugins/device/MediaNames.h"

#include <glib.h>

#include <limits>

#include "bridge/PageChannel.h"
#include "util/AppEnvironment.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/RegularFile.h"
#include "util/TextCoding.h"
#include "widget/FileTree.h"
#include "widget/WWidget.h"
#include "widget/WidgetFolders.h"

namespace tessera {

namespace {

// The number a text begins with, read like C's atoi (leading blanks, a sign, digits), but
// in 64 bits and saturating instead of overflowing; 0 when it begins with no number.
int64_t leadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Negative numbers are built downwards, because the smallest value has no positive
        // counterpart in 64 bits.
        if (negative) {
            if (value < (kMin + digit) / 10) {
                return kMin;
            }
            value = value * 10 - digit;
        } else {
            // Tested before multiplying, since signed overflow is undefined. At 922337203685477580
            // a next digit 7 still fits and gives the maximum itself, while 8 saturates.
            if (value > (kMax - digit) / 10) {
                return kMax;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace

std::optional<std::string> mediaFolder(const PageChannel& page, const MediaKind& kind) {
    std::shared_ptr<WWidget> widget = page.pageWidget();
    if (!widget || widget->wgtType == F_WWIDGET_PLUGINWIDGET) {
        return std::nullopt;
    }
    std::optional<std::string> data = WidgetFolders(AppEnvironment::current()).dataFolder(*widget);
    if (!data) {
        return std::nullopt;
    }
    std::string folder = *data + "/" + std::string(kind.folder);
    // A folder that already exists also counts as success here.
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
        consoleLog(format("the %@ folder of the widget cannot be made", std::string(kind.folder)));
        return std::nullopt;
    }
    return folder;
}

int64_t nextCounter(const std::optional<std::string>& counterText) {
    if (!counterText) {
        return 0;
    }
    // Text without a leading number reads as 0 and so gives 1, unlike a missing file, which gives
    // 0; "12" gives 13.
    int64_t n = leadingNumber(*counterText);
    if (n == 9999) {
        return 0;
    }
    // A counter at the end of the range stays there rather than overflowing.
    return n == std::numeric_limits<int64_t>::max() ? n : n + 1;
}

std::string mediaFileName(const MediaKind& kind, int64_t counter) {
    std::string number = "0000";
    if (counter >= 0 && counter <= 9999) {
        number = std::to_string(counter);
        // Pads to four digits: 7 becomes 0007, and 1234 gets no zeros.
        number.insert(0, 4 - number.size(), '0');
    }
    return std::string(kind.prefix) + number + "." + std::string(kind.extension);
}

std::string nextSaveName(const std::string& folder, const MediaKind& kind) {
    const std::string counterPath = folder + "/" + std::string(kind.counterFile);
    std::optional<std::string> text;
    // A file that cannot be read or is not UTF-8 leaves text without a value, so counting starts
    // at 0 again.
    if (Result<std::string> read = readRegularFile(counterPath); read && isValidUtf8(*read)) {
        text = std::move(*read);
    }
    int64_t n = nextCounter(text);
    // A failed write is only logged; the caller still gets its name.
    if (Status written = writeFileAtomically(counterPath, std::to_string(n)); !written) {
        consoleLog("the counter file cannot be written: " + written.error());
    }
    return folder + "/" + mediaFileName(kind, n);
}

}  // namespace tessera
