#include "plugins/window/EUExWindow.h"

#include <memory>
#include <optional>

#include "browser/EBrowserView.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"
#include "widget/FileEncrypt.h"

namespace tessera {

// --- Sibling views and popovers ---------------------------------------------------------

// The page a sibling, popover or window is given: an address (url) resolved against the
// calling page, page text (data) with the calling page as base, or an obfuscated
// widget's file (url) deciphered with the data appended. An empty address or text is no
// page at all, and so is a file without data where the data is needed; an unknown
// source or an address that does not resolve is a page that cannot be read.
bool EUExWindow::mayDecipher(const std::string& address, std::string_view method) const {
    std::optional<std::string> file = FileEncrypt::localPathOf(address);
    return file && confineResolvedPath(*file, FileAccess::Read, method).has_value();
}

PageContent EUExWindow::pageContent(std::optional<PageSource> source, const std::string& url,
                                    const std::string& data, FileData fileData,
                                    std::string_view method) const {
    if (!source) {
        return PageContent::unreadable();
    }
    const std::string base = view_.curUrl();
    switch (*source) {
        case PageSource::Url:
            if (url.empty()) {
                return PageContent::none();
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                return PageContent::address(*address);
            }
            return PageContent::unreadable();
        case PageSource::Text:
            return data.empty() ? PageContent::none() : PageContent::text(data, base);
        case PageSource::ObfuscatedFile:
            if (url.empty() || (fileData == FileData::Needed && data.empty())) {
                return PageContent::none();
            }
            if (std::optional<std::string> address = resolvedUrl(base, url)) {
                return mayDecipher(*address, method) ? PageContent::obfuscatedFile(*address, data)
                                                     : PageContent::unreadable();
            }
            return PageContent::unreadable();
    }
    return PageContent::unreadable();
}

// Only a main view opens siblings, and only with a data type. An empty height lets the
// sibling follow its page's height; an unknown data type opens the sibling without a
// page.
void EUExWindow::openSlibingWithType(SiblingSide side, const OrBlank<int>& dataType,
                                     const std::string& url, const std::string& data,
                                     const std::string& /*width*/, const OrBlank<int>& height) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType != F_EBRW_VIEW_TYPE_MAIN || !window || !dataType) {
        return;
    }
    window->openSlibing(side, height,
                        pageContent(pageSourceFromId(*dataType), url, data, FileData::MayBeEmpty,
                                    "uexWindow.openSlibing"));
}

void EUExWindow::showSlibingWithType(SiblingSide side) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType == F_EBRW_VIEW_TYPE_MAIN && window) {
        window->showSlibing(side);
    }
}

void EUExWindow::closeSlibingWithType(SiblingSide side) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (view_.mType == F_EBRW_VIEW_TYPE_MAIN && window) {
        window->closeSlibing(side);
    }
}

// A popover needs a name and cannot open another popover; the window opens it (or finds
// it) at the rectangle and loads its page. The flags are not used.
void EUExWindow::openPopoverWithName(const std::string& name, const OrBlank<int>& dataType,
                                     const std::string& url, const std::string& data, int x, int y,
                                     int width, int height, int fontSize,
                                     const std::string& /*flag*/) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (name.empty() || view_.mType == F_EBRW_VIEW_TYPE_POPOVER || !window) {
        return;
    }
    const Rect frame{static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                     static_cast<double>(height)};
    const PageContent page = dataType ? pageContent(pageSourceFromId(*dataType), url, data,
                                                    FileData::Needed, "uexWindow.openPopover")
                                      : PageContent::none();
    window->openPopover(name, frame, fontSize, page);
}

void EUExWindow::closePopoverWithName(const std::string& name) {
    EBrowserWindow* window = view_.meBrwWnd;
    if (name.empty() || !window) {
        return;
    }
    window->closePopover(name);
}

void EUExWindow::setPopoverFrameWithName(const std::string& name, const Filled<int>& x,
                                         const Filled<int>& y, const Filled<int>& width,
                                         const Filled<int>& height) {
    EBrowserWindow* window = view_.meBrwWnd;
    EBrowserView* popover = window && !name.empty() ? window->popBrwViewForKey(name) : nullptr;
    if (!popover) {
        return;
    }
    Rect frame = popover->frame();
    for (auto [value, field] :
         {std::pair{&x, &frame.x}, std::pair{&y, &frame.y}, std::pair{&width, &frame.width},
          std::pair{&height, &frame.height}}) {
        if (*value) {
            *field = **value;
        }
    }
    if (frame != popover->frame()) {
        popover->setFrame(frame);
    }
}

void EUExWindow::evaluatePopoverScriptWithWndName(const std::string& wndName,
                                                  const std::string& popName,
                                                  const std::string& script) {
    if (popName.empty() || script.empty()) {
        return;
    }
    EBrowserWindow* window = view_.meBrwWnd;
    if (window && !wndName.empty()) {
        window = window->brwWndContainer().brwWndForKey(wndName);
    }
    if (EBrowserView* popover = window ? window->popBrwViewForKey(popName) : nullptr) {
        popover->evaluateScript(script);
    }
}

}  // namespace tessera
