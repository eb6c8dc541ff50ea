/*
 * Holds the path rules for widget records: which texts are web addresses, how stored relative
 * paths become absolute ones, and which texts may serve as a single folder name.
 */
#include "widget/WWidget.h"

#include "util/Format.h"

namespace tessera {

bool isWebAddress(const std::optional<std::string>& text) {
    // Secure addresses are web addresses too; a start page on an https server must not
    // be taken for a file inside the widget.
    return text && (text->starts_with("http://") || text->starts_with("https://"));
}

// Call this once per record, on the stored form. With the base "/res", a widgetPath "widget"
// becomes "/res/widget"; a second call would put the base in front again.
void completeWidgetPaths(WWidget& widget, const std::string& resourcesPath,
                         const std::string& documentsPath) {
    if (widget.wgtType == F_WWIDGET_PLUGINWIDGET) {
        // A start page on a web server keeps its address; other pages get the file scheme. Absent
        // paths stay absent.
        if (widget.indexUrl && !isWebAddress(widget.indexUrl)) {
            widget.indexUrl = format("file://%@", *widget.indexUrl);
        }
        if (widget.iconPath) {
            widget.iconPath = format("file://%@", *widget.iconPath);
        }
        return;
    }
    const std::string* base = nullptr;
    switch (widget.wgtType) {
        case F_WWIDGET_MAINWIDGET:
            base = &resourcesPath;
            break;
        case F_WWIDGET_SPACEWIDGET:
        case F_WWIDGET_INSTALLED:
        case F_WWIDGET_LOCALLIST:
            base = &documentsPath;
            break;
        default:
            return;
    }
    if (widget.widgetPath) {
        widget.widgetPath = format("%@/%@", *base, *widget.widgetPath);
    }
    if (widget.indexUrl && !isWebAddress(widget.indexUrl)) {
        widget.indexUrl = format("file://%@/%@", *base, *widget.indexUrl);
    }
    if (widget.iconPath) {
        widget.iconPath = format("file://%@/%@", *base, *widget.iconPath);
    }
}

// The whole text is compared with the dot names, so "a..b" passes while ".." and "a/b" do not.
bool isSafePathComponent(std::string_view text) {
    return !text.empty() && text != "." && text != ".." &&
           text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

}  // namespace tessera
