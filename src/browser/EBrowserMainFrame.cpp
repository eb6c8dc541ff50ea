#include "browser/EBrowserMainFrame.h"

#include "browser/EBrowserController.h"
#include "browser/EBrowserToolBar.h"
#include "browser/EBrowserWidgetContainer.h"
#include "util/BUtility.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

EBrowserMainFrame::EBrowserMainFrame(const Rect& frame, EBrowserController* brwCtrler)
    : View(frame), meBrwCtrler(brwCtrler) {
    setFlexibleSize(true, true);
    meBrwWgtContainer =
        std::make_unique<EBrowserWidgetContainer>(Rect{0, 0, frame.width, frame.height}, brwCtrler);
    addSubview(*meBrwWgtContainer);
    std::shared_ptr<WWidget> mainWidget =
        brwCtrler && brwCtrler->mwWgtMgr ? brwCtrler->mwWgtMgr->mainWidget() : nullptr;
    if (mainWidget && mainWidget->showMySpace == 1) {
        double side = BUtility::isIpad() ? 66 : 33;
        meBrwToolBar = std::make_unique<EBrowserToolBar>(
            Rect{0, EBrowserToolBar::portraitFrame().y, side, side}, brwCtrler);
        addSubview(*meBrwToolBar);
    }
}

EBrowserMainFrame::~EBrowserMainFrame() {
    meBrwToolBar.reset();
    meBrwWgtContainer.reset();
}

void EBrowserMainFrame::setVerticalFrame() {
    if (meBrwToolBar) {
        meBrwToolBar->setFrame(EBrowserToolBar::portraitFrame());
    }
}

void EBrowserMainFrame::setHorizontalFrame() {
    if (meBrwToolBar) {
        meBrwToolBar->setFrame(EBrowserToolBar::landscapeFrame());
    }
}

void EBrowserMainFrame::notifyLoadPageStartOfBrwView(EBrowserView* view) {
    // The platform's network activity indicator has no counterpart here.
    meBrwWgtContainer->notifyLoadPageStartOfBrwView(view);
}

// The start image goes at the later of its minimum time and the first finished page:
// when the time is already over, it goes now; otherwise the timer sees mLoadDone.
void EBrowserMainFrame::notifyLoadPageFinishOfBrwView(EBrowserView* view) {
    if (meBrwCtrler && meBrwCtrler->mStartView && meBrwCtrler->mSplashFired) {
        meBrwCtrler->removeStartViewAndShowMainFrame();
    }
    mLoadDone = true;
    meBrwWgtContainer->notifyLoadPageFinishOfBrwView(view);
}

void EBrowserMainFrame::notifyLoadPageErrorOfBrwView(EBrowserView* view) {
    if (meBrwCtrler) {
        meBrwCtrler->makeMainFrameRootView();
    }
    meBrwWgtContainer->notifyLoadPageErrorOfBrwView(view);
}

}  // namespace tessera
