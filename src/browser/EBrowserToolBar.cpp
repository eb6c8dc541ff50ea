#include "browser/EBrowserToolBar.h"

#include "browser/BAnimition.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserWidgetContainer.h"
#include "browser/EBrowserWindowContainer.h"
#include "util/AppEnvironment.h"
#include "util/BUtility.h"
#include "widget/WWidget.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

namespace {

struct BarGeometry {
    double side;
    // The bar's top edge as a share of the screen's height, in percent.
    double heightPercent;
};

// Phones: a 33-point button at 79% of the height; tablets: 66 points at 69%. On the
// standard screens (320 x 480 and 768 x 1024) this gives the frames (287, 379.2) and
// (447, 252.8), (702, 706.56) and (958, 529.92); other screens keep the same proportions.
BarGeometry barGeometry() {
    return BUtility::isIpad() ? BarGeometry{66, 69} : BarGeometry{33, 79};
}

// The screen's sides in portrait, as the device reports them whichever way it is held.
Size portraitScreen() {
    return {static_cast<double>(BUtility::getScreenWidth()),
            static_cast<double>(BUtility::getScreenHeight())};
}

}  // namespace

EBrowserToolBar::EBrowserToolBar(const Rect& frame, EBrowserController* brwCtrler)
    : View(frame), eBrwCtrler(brwCtrler) {
    setMenubtn();
}

EBrowserToolBar::~EBrowserToolBar() = default;

Rect EBrowserToolBar::portraitFrame() {
    BarGeometry bar = barGeometry();
    Size screen = portraitScreen();
    return {screen.width - bar.side, screen.height * bar.heightPercent / 100, bar.side, bar.side};
}

Rect EBrowserToolBar::landscapeFrame() {
    BarGeometry bar = barGeometry();
    Size screen = portraitScreen();
    return {screen.height - bar.side, screen.width * bar.heightPercent / 100, bar.side, bar.side};
}

// The bar takes the frame of the orientation the interface stands in: an application
// started in landscape has its bar on the landscape screen, not below it.
void EBrowserToolBar::setMenubtn() {
    const int orientation = eBrwCtrler ? eBrwCtrler->interfaceOrientation() : 1;
    setFrame(orientation == 3 || orientation == 4 ? landscapeFrame() : portraitFrame());
    double side = barGeometry().side;
    std::string image = AppEnvironment::current().bundlePath() +
                        (BUtility::isIpad() ? "/img/w_x.png" : "/img/w_n.png");
    if (barbtn) {
        barbtn->removeFromSuperview();
    }
    barbtn = std::make_unique<ImageView>(Rect{0, 0, side, side}, image);
    barbtn->setBackgroundColor(Color::clear());
    barbtn->setTapHandler([this] { LoadSpace(); });
    addSubview(*barbtn);
}

// 1. Without a space widget there is nothing to show.
// 2. A space widget that runs and has loaded its start page comes to the front with its
//    start transition and the state events; one that has not is loaded again.
// 3. One that does not run yet gets a window container, opened from the main widget;
//    it comes to the front once its start page has loaded.
void EBrowserToolBar::LoadSpace() {
    WWidgetMgr* manager = eBrwCtrler ? eBrwCtrler->mwWgtMgr : nullptr;
    std::shared_ptr<WWidget> space = manager ? manager->spaceWidget() : nullptr;
    EBrowserWidgetContainer* widgets = eBrwCtrler ? eBrwCtrler->widgetContainer() : nullptr;
    if (!space || !widgets) {
        return;
    }
    const std::string appId = space->appId.value_or("");
    EBrowserWindowContainer* mainContainer = widgets->meRootBrwWndContainer;
    if (EBrowserWindowContainer* container = widgets->brwWndContainerForKey(appId)) {
        if (container->resumePendingStart(*widgets)) {
            return;  // tapped again while its page loads
        }
        if (container->startPageLoaded()) {
            widgets->bringToFront(*container, mainContainer, container->startTransition(),
                                  BAnimition::kDurationSeconds);
        } else {
            container->openedBy(mainContainer);
            container->loadWidget();
        }
        if (!isHidden()) {
            setHidden(true);
        }
        return;
    }
    EBrowserWindowContainer* container = widgets->makeBrwWndContainer(appId, space);
    if (!container) {
        return;
    }
    container->openedBy(mainContainer);
    container->loadWidget();
}

}  // namespace tessera
