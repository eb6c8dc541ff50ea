/*
 * Builds the widget container over the whole frame and adds the tool bar after it when the main
 * widget's showMySpace is 1. The main widget is looked up only in the constructor, so the widget
 * manager must have loaded it by then. The two frame setters move the bar alone; the controller
 * resizes the container itself.
 */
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
        // This frame is provisional: the bar's constructor calls setMenubtn, which replaces it
        // with the frame for the interface's current orientation.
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

}  // namespace tessera
