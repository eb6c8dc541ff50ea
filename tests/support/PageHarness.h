#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "backends/gtk/AdwDialogs.h"
#include "backends/gtk/GLibMainLoop.h"
#include "backends/gtk/WebKitWebContent.h"
#include "browser/EBrowserView.h"
#include "util/Defaults.h"

namespace tessera::testing {

// A real browser view on WebKitGTK in a window, with the real platform services and a
// temporary application home: the stage for end-to-end tests and benchmarks that run
// pages in this process.
class PageHarness {
  public:
    PageHarness();
    ~PageHarness();
    PageHarness(const PageHarness&) = delete;
    PageHarness& operator=(const PageHarness&) = delete;

    EBrowserView& view() { return *view_; }
    GtkWindow* window() const { return window_; }
    const std::string& home() const { return home_; }

    // Writes a page into the temporary home and returns its file URL.
    std::string writePage(const std::string& name, const std::string& html) const;

    // Spins the main loop until the condition holds; false when the time limit passed.
    bool runUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    // Loads the page and waits until the bridge has been injected and uexOnload(0) sent.
    bool loadAndWait(const std::string& url);

    // The bridge script source of the build.
    static std::string bridgeScriptSource();

  private:
    std::string home_;
    GtkWindow* window_ = nullptr;
    gtk::GLibMainLoop mainLoop_;
    std::unique_ptr<gtk::AdwDialogs> dialogs_;
    std::unique_ptr<gtk::WebKitWebContentFactory> webContents_;
    std::unique_ptr<Defaults> defaults_;
    std::unique_ptr<WebContentGroup> group_;
    std::unique_ptr<EBrowserView> view_;
};

}  // namespace tessera::testing
