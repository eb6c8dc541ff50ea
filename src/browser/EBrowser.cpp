/*
 * Passes the start on from the controller to the root window container; until the controller has
 * built its main frame there is no widget container and start does nothing.
 */
#include "browser/EBrowser.h"

#include "browser/EBrowserController.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindowContainer.h"

namespace tessera {

EBrowser::EBrowser(EBrowserController* brwCtrler) : meBrwCtrler(brwCtrler) {}

void EBrowser::start(const std::shared_ptr<WWidget>& /*wgt*/) {
    EBrowserWidgetContainer* widgets = meBrwCtrler ? meBrwCtrler->widgetContainer() : nullptr;
    if (widgets) {
        widgets->meRootBrwWndContainer->loadWidget();
    }
}

}  // namespace tessera
