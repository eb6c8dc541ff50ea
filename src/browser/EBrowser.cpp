#include "browser/EBrowser.h"

#include "browser/EBrowserController.h"
#include "browser/EBrowserMainFrame.h"
#include "browser/EBrowserView.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindow.h"
#include "browser/EBrowserWindowContainer.h"

namespace tessera {

EBrowser::EBrowser(EBrowserController* brwCtrler) : meBrwCtrler(brwCtrler) {}

void EBrowser::start(const std::shared_ptr<WWidget>& /*wgt*/) {
    EBrowserWidgetContainer* widgets = meBrwCtrler ? meBrwCtrler->widgetContainer() : nullptr;
    EBrowserWindowContainer* root = widgets ? widgets->meRootBrwWndContainer : nullptr;
    if (root && root->meRootBrwWnd && root->meRootBrwWnd->meBrwView) {
        root->meRootBrwWnd->meBrwView->loadWidget();
    }
}

void EBrowser::notifyLoadPageStartOfBrwView(EBrowserView* view) {
    if (view && view->mType == F_EBRW_VIEW_TYPE_MAIN && meBrwCtrler && meBrwCtrler->meBrwMainFrm) {
        meBrwCtrler->meBrwMainFrm->notifyLoadPageStartOfBrwView(view);
    }
}

void EBrowser::notifyLoadPageFinishOfBrwView(EBrowserView* view) {
    if (view && view->mType == F_EBRW_VIEW_TYPE_MAIN && meBrwCtrler && meBrwCtrler->meBrwMainFrm) {
        meBrwCtrler->meBrwMainFrm->notifyLoadPageFinishOfBrwView(view);
    }
}

void EBrowser::notifyLoadPageErrorOfBrwView(EBrowserView* view) {
    if (view && meBrwCtrler && meBrwCtrler->meBrwMainFrm) {
        meBrwCtrler->meBrwMainFrm->notifyLoadPageErrorOfBrwView(view);
    }
}

}  // namespace tessera
