#pragma once

namespace tessera {

class EBrowserView;

// Hears the load events of one browser view. Observers register with the view they
// are interested in (EBrowserView::addObserver) and are told in the order they
// registered, after the view has handled the event itself (flags, plug-ins, bridge
// script, its own load statement). An observer that goes before the view removes itself
// first.
//
// The controller registers with every view (the start image waits for the first
// page); a window registers with each view it makes (its main view, siblings and
// popovers).
class BrowserViewObserver {
  public:
    // A new document starts loading in the view.
    virtual void browserViewDidStartLoad(EBrowserView& /*view*/) {}
    // The view's page has loaded.
    virtual void browserViewDidFinishLoad(EBrowserView& /*view*/) {}
    // The view's page could not be loaded.
    virtual void browserViewDidFailLoad(EBrowserView& /*view*/) {}

  protected:
    ~BrowserViewObserver() = default;
};

}  // namespace tessera
