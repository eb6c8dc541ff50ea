// How a WebKit page view scrolls and fits its page: the scroll script's settings and
// reports (bounces, content inset, drags), and zooming a wide page out to the view's
// width.
#include <algorithm>
#include <cstdio>

#include "backends/gtk/NestedWait.h"
#include "backends/gtk/PageScrollScript.h"
#include "backends/gtk/WebKitWebContent.h"

namespace tessera::gtk {

namespace {

// A page scaled to fit is never made smaller than this: beyond it nothing is readable.
constexpr double kMinimumFitZoom = 0.1;

}  // namespace

// The reports of the scroll script arrive after the fact; a caller that needs the state
// now (a sibling taking its page's height as the page finishes) asks the page. The
// offset is the script world's (it knows the drag and the inset), so only the heights
// are taken from the page when no report has come yet.
ScrollMetrics WebKitWebContent::scrollMetrics() {
    std::string text = evaluateForResult(
        "(function(){var r=document.documentElement;"
        "return (r?r.scrollHeight:0)+' '+window.innerHeight;})()");
    double contentHeight = 0;
    double viewportHeight = 0;
    if (std::sscanf(text.c_str(), "%lf %lf", &contentHeight, &viewportHeight) == 2) {
        scrollMetrics_.contentHeight = contentHeight;
        scrollMetrics_.viewportHeight = viewportHeight;
    }
    return scrollMetrics_;
}

void WebKitWebContent::setContentInset(double top, double bottom, double durationSeconds) {
    insetTop_ = top;
    insetBottom_ = bottom;
    configureScrolling(durationSeconds);
}

void WebKitWebContent::setBounces(bool bounces) {
    bounces_ = bounces;
    configureScrolling(0);
}

void WebKitWebContent::setReportsScrolling(bool reports) {
    reportsScrolling_ = reports;
    configureScrolling(0);
}

void WebKitWebContent::configureScrolling(double durationSeconds) {
    char script[160];
    std::snprintf(script, sizeof script, "tesseraScroll.configure(%s,%.3f,%.3f,%.3f,%s);",
                  bounces_ ? "true" : "false", insetTop_, insetBottom_,
                  std::max(0.0, durationSeconds), reportsScrolling_ ? "true" : "false");
    webkit_web_view_evaluate_javascript(webView_.get(), script, -1, kScrollScriptWorld, nullptr,
                                        nullptr, nullptr, nullptr);
}

void WebKitWebContent::setScalesPageToFit(bool scales) {
    if (scales == scalesPageToFit_) {
        return;
    }
    scalesPageToFit_ = scales;
    if (!scales) {
        webkit_web_view_set_zoom_level(webView_.get(), 1.0);
    } else if (hasDocument_) {
        fitPageWidth();
    }
}

// WebKit's zoom scales the whole page, so a page laid out wider than the view is zoomed
// out by the view's share of its width: at that zoom the view holds exactly the page's
// width. A page that fits keeps its zoom; each new page starts at its own size (see
// onLoadChanged). The measurement runs in the scroll script's world, where the page's
// own scripts cannot answer for the document.
void WebKitWebContent::fitPageWidth() {
    static constexpr char kMeasure[] =
        "(function(){var r=document.documentElement,b=document.body;"
        "return Math.max(r?r.scrollWidth:0,b?b.scrollWidth:0)+' '+window.innerWidth;})()";
    webkit_web_view_evaluate_javascript(
        webView_.get(), kMeasure, -1, kScrollScriptWorld, nullptr, cancellable_.get(),
        [](GObject* source, GAsyncResult* result, gpointer self) {
            GErrorOut error;
            GRefPtr<JSCValue> value = adoptGRef(webkit_web_view_evaluate_javascript_finish(
                WEBKIT_WEB_VIEW(source), result, error.out()));
            // A cancelled measurement belongs to a view that has gone.
            if (!value) {
                return;
            }
            auto* content = static_cast<WebKitWebContent*>(self);
            GUniqueString text(jsc_value_to_string(value.get()));
            double pageWidth = 0;
            double viewWidth = 0;
            if (!content->scalesPageToFit_ || !text ||
                std::sscanf(text.get(), "%lf %lf", &pageWidth, &viewWidth) != 2 ||
                pageWidth <= viewWidth || viewWidth <= 0) {
                return;
            }
            WebKitWebView* view = content->webView_.get();
            const double zoom = webkit_web_view_get_zoom_level(view) * viewWidth / pageWidth;
            webkit_web_view_set_zoom_level(view, std::clamp(zoom, kMinimumFitZoom, 1.0));
        },
        this);
}

// Scroll reports arrive as {y, h, vh}; the last one of a drag also has end: true. The
// script of each new document first says {ready: true} and is handed the view's settings.
void WebKitWebContent::onScrollMessage(WebKitUserContentManager*, JSCValue* message,
                                       gpointer self) {
    auto* content = static_cast<WebKitWebContent*>(self);
    if (!jsc_value_is_object(message)) {
        return;
    }
    if (jsc_value_object_has_property(message, "ready")) {
        if (content->bounces_ || content->reportsScrolling_ || content->insetTop_ != 0 ||
            content->insetBottom_ != 0) {
            content->configureScrolling(0);
        }
        return;
    }
    auto number = [message](const char* name) {
        GRefPtr<JSCValue> value = adoptGRef(jsc_value_object_get_property(message, name));
        return value && jsc_value_is_number(value.get()) ? jsc_value_to_double(value.get()) : 0.0;
    };
    GRefPtr<JSCValue> end = adoptGRef(jsc_value_object_get_property(message, "end"));
    const bool dragEnded = end && jsc_value_to_boolean(end.get());
    content->scrollMetrics_ = ScrollMetrics{number("y"), number("h"), number("vh")};
    const ScrollMetrics metrics = content->scrollMetrics_;
    content->deliverLater([content, metrics, dragEnded](const WeakLifetime& alive) {
        content->client_->didScroll(metrics);
        if (alive && dragEnded && content->client_) {
            content->client_->didEndDragging();
        }
    });
}

}  // namespace tessera::gtk
