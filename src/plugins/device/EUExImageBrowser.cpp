#include "plugins/device/EUExImageBrowser.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <filesystem>

#include "browser/EBrowserView.h"
#include "platform/ImageCodec.h"
#include "platform/ImageScreens.h"
#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "util/Log.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {
constexpr std::string_view kCbPick = "uexImageBrowser.cbPick";
constexpr int kNoLibrary = 1100108;
constexpr int kNoAddresses = 1100201;
constexpr std::string_view kSingleTitle = "预览";
constexpr std::string_view kGridTitle = "我的图片";
// Seconds from the Unix epoch to 1 January 2001, UTC.
constexpr int64_t kReferenceDate = 978307200;
// The chooser's place on a tablet, in the page view's coordinates.
constexpr Rect kPopoverAnchor{0, 0, 300, 300};

bool isFolder(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
}

// The part of `path` below `folder` (both real paths), or no value when it lies elsewhere.
std::optional<std::string> below(const std::string& folder, const std::string& path) {
    std::error_code error;
    const std::string real = std::filesystem::weakly_canonical(folder, error).string();
    if (error || real.empty()) {
        return std::nullopt;
    }
    const std::string prefix = real.ends_with('/') ? real : real + "/";
    if (!path.starts_with(prefix) || path.size() == prefix.size()) {
        return std::nullopt;
    }
    return path.substr(prefix.size());
}

// Takes the first free name "<base>.jpg", "<base>-1.jpg", ... in the folder by creating
// it empty, so that no other pick can take it meanwhile.
std::optional<std::string> reserveName(const std::string& folder, const std::string& base) {
    for (int suffix = 0; suffix < 10000; ++suffix) {
        const std::string name = suffix == 0 ? base + ".jpg" : format("%@-%d.jpg", base, suffix);
        const std::string path = folder + "/" + name;
        const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}
}  // namespace

const MethodTable EUExImageBrowser::kMethods = MethodTable::of<EUExImageBrowser>({
    {"pick", 0, &EUExImageBrowser::pick},
    {"open", 1, &EUExImageBrowser::open},
});

EUExImageBrowser::EUExImageBrowser(EBrowserView& view)
    : EUExBase(static_cast<PageChannel&>(view), kMethods), meBrwView(view) {}

EUExImageBrowser::~EUExImageBrowser() = default;

void EUExImageBrowser::closeScreens() {
    dImageObj.reset();
    aImageObj.reset();
}

void EUExImageBrowser::clean() {
    closeScreens();
}

std::string EUExImageBrowser::pictureBaseName(int64_t secondsSince2001) {
    const std::string digits = std::to_string(secondsSince2001);
    return digits.size() > 6 ? digits.substr(digits.size() - 6) : digits;
}

void EUExImageBrowser::pick() {
    closeScreens();
    std::optional<std::string> library = platform().imageScreens->libraryFolder();
    if (!library || !isFolder(*library)) {
        jsFailedWithOpId(kNoOpId, Fault(kNoLibrary));
        return;
    }
    std::shared_ptr<WWidget> widget = page().pageWidget();
    if (!widget || !widget->appId || !isSafePathComponent(*widget->appId)) {
        consoleLog("uexImageBrowser.pick: the widget's appId cannot name a folder");
        return;
    }
    const std::string folder = AppEnvironment::current().documentsPath() + "/tmp/" + *widget->appId;
    std::optional<PopoverAnchor> anchor;
    if (BUtility::isIpad()) {
        anchor = PopoverAnchor{&meBrwView, kPopoverAnchor};
    }
    dImageObj = platform().imageScreens->showChooser(
        *library, anchor, [this, folder](std::optional<std::string> chosen) {
            if (chosen) {
                store(*chosen, folder);
            }
        });
}

void EUExImageBrowser::store(const std::string& chosen, const std::string& folder) {
    ImageCodec& codec = *platform().images;
    std::optional<ImageSize> size = codec.imageSize(chosen);
    if (!size) {
        consoleLog("uexImageBrowser.pick: the chosen file is no picture");
        return;
    }
    if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
        consoleLog("uexImageBrowser.pick: the picture folder cannot be made");
        return;
    }
    const int64_t seconds = g_get_real_time() / G_USEC_PER_SEC - kReferenceDate;
    std::optional<std::string> target = reserveName(folder, pictureBaseName(seconds));
    if (!target) {
        consoleLog("uexImageBrowser.pick: the picture cannot be stored");
        return;
    }
    // The lowest quality, as the pictures are meant to be small.
    Status written = codec.writeScaledJpeg(chosen, *size, 0.0, *target);
    if (!written) {
        g_remove(target->c_str());
        consoleLog("uexImageBrowser.pick: the picture cannot be stored");
        return;
    }
    jsSuccessWithName(kCbPick, kNoOpId, DataType::Text, *target);
}

std::string EUExImageBrowser::mappedAddress(const std::string& address) const {
    if (address.starts_with("http://") || address.starts_with("https://")) {
        return address;
    }
    std::optional<std::string> file =
        confinedFilePath(address, FileAccess::Read, "uexImageBrowser.open");
    if (!file) {
        return {};
    }
    if (!g_file_test(file->c_str(), G_FILE_TEST_IS_REGULAR)) {
        consoleLog("uexImageBrowser.open: a picture is no regular file");
        return {};
    }
    const AppEnvironment& environment = AppEnvironment::current();
    // The bundle may lie inside the home; its files are bundle files.
    if (std::optional<std::string> rest = below(environment.bundlePath(), *file)) {
        return "bundle://" + *rest;
    }
    if (std::optional<std::string> rest = below(environment.documentsPath(), *file)) {
        return "documents://" + *rest;
    }
    consoleLog("不识别的图片路径");
    return *file;
}

void EUExImageBrowser::open(const std::optional<std::vector<std::string>>& addresses) {
    if (!addresses || addresses->empty() ||
        (addresses->size() == 1 && addresses->front().empty())) {
        jsFailedWithOpId(kNoOpId, Fault(kNoAddresses));
        return;
    }
    closeScreens();
    std::vector<ViewerPhoto> photos;
    for (const std::string& address : *addresses) {
        photos.push_back({mappedAddress(address), {}});
    }
    const bool grid = photos.size() > 1;
    if (grid) {
        for (size_t i = 0; i < photos.size(); ++i) {
            photos[i].caption = format("图片%d", static_cast<int>(i + 1));
        }
    }
    aImageObj = platform().imageScreens->showViewer(std::string(grid ? kGridTitle : kSingleTitle),
                                                    std::move(photos), grid);
}

}  // namespace tessera
