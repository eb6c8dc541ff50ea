#include "browser/PullToRefresh.h"

#include <utility>

#include "browser/EBrowserViewBounceView.h"
#include "view/View.h"

namespace tessera {

PullToRefresh::PullToRefresh(View& host, WebContent& content, StatementSink send)
    : host_(host), content_(content), send_(std::move(send)) {}

PullToRefresh::~PullToRefresh() = default;

EBrowserViewBounceView* PullToRefresh::bounceView(BounceEdge edge) const {
    return edges_[index(edge)].view.get();
}

EBrowserViewBounceView* PullToRefresh::visibleView(BounceEdge edge) const {
    EBrowserViewBounceView* view = bounceView(edge);
    return view && !view->isHidden() ? view : nullptr;
}

void PullToRefresh::setEventsEnabled(BounceEdge edge, bool enabled) {
    edgeOf(edge).events = enabled;
    updateScrollReporting();
}

void PullToRefresh::setBounces(bool bounces) {
    bounces_ = bounces;
    content_.setBounces(bounces);
}

// 1. Each edge whose events are on and which is not refreshing: its view shows the stage
//    of the drag and the page hears each change of stage.
// 2. Each refreshing edge keeps its page held away from it while the content lies
//    beyond it. A hidden header has nothing to show in the space, so it does not hold
//    the page; a footer holds it whether it is shown or not.
void PullToRefresh::scrollChanged(const ScrollMetrics& metrics) {
    metrics_ = metrics;
    placeBounceViews();
    for (BounceEdge edge : kEdges) {
        const Edge& state = edges_[index(edge)];
        if (state.events && !state.refreshing) {
            reportPull(edge);
        }
    }
    for (BounceEdge edge : kEdges) {
        const Edge& state = edges_[index(edge)];
        if (!state.refreshing) {
            continue;
        }
        holdForRefresh(edge);
        const bool hiddenHeader = edge == BounceEdge::Top && state.view && state.view->isHidden();
        if (pulledBeyondEdge(edge, metrics_) && !hiddenHeader) {
            setInset(edge, kBounceLoadingHold, 0);
        }
    }
}

void PullToRefresh::reportPull(BounceEdge edge) {
    const PullStage stage = pullStageAt(edge, metrics_);
    if (stage == PullStage::None) {
        return;
    }
    if (EBrowserViewBounceView* view = visibleView(edge)) {
        view->setStatus(stage == PullStage::Pulling ? EBrowserViewBounceView::kPullToUpdate
                                                    : EBrowserViewBounceView::kReleaseToUpdate);
    }
    if (std::optional<BounceEvent> event = advancePullState(edgeOf(edge).pullState, stage)) {
        send_(bounceEventStatement(edge, *event));
    }
}

// Letting go past an edge's threshold starts its refresh: the page hears it and the
// content is held at once (the scroll position the engine reports next may not change).
void PullToRefresh::dragEnded() {
    bool refreshing = false;
    for (BounceEdge edge : kEdges) {
        Edge& state = edgeOf(edge);
        if (state.events && !state.refreshing && releasedPastThreshold(edge, metrics_)) {
            state.refreshing = true;
            state.pullState = kBounceStateReleased;
            send_(bounceEventStatement(edge, kBounceEventReleased));
        }
        refreshing = refreshing || state.refreshing;
    }
    updateScrollReporting();
    if (refreshing) {
        const ScrollMetrics metrics = metrics_;
        scrollChanged(metrics);
    }
}

void PullToRefresh::holdForRefresh(BounceEdge edge) {
    EBrowserViewBounceView* view = visibleView(edge);
    if (!view || !pulledBeyondEdge(edge, metrics_)) {
        return;
    }
    view->setStatus(EBrowserViewBounceView::kUpdating);
    setInset(edge, kBounceLoadingHold, kBounceHoldAnimationSeconds);
}

void PullToRefresh::finishRefresh(BounceEdge edge) {
    EBrowserViewBounceView* view = visibleView(edge);
    edgeOf(edge).refreshing = false;
    updateScrollReporting();
    double duration = 0;
    if (view) {
        view->setStatus(EBrowserViewBounceView::kPullToUpdate);
        duration = kBounceHoldAnimationSeconds;
    }
    setInset(edge, 0, duration);
}

double PullToRefresh::contentHeight() const {
    return metrics_.contentHeight > 0 ? metrics_.contentHeight
                                      : content_.scrollMetrics().contentHeight;
}

// The header lies just above the content and keeps that place; the footer lies just
// below the content as it is now, also when it is shown again.
void PullToRefresh::showBounceView(BounceEdge edge) {
    const double w = host_.frame().width;
    const double h = host_.frame().height;
    const Rect place = edge == BounceEdge::Top ? Rect{0, -h, w, h} : Rect{0, contentHeight(), w, h};
    Edge& state = edgeOf(edge);
    if (!state.view) {
        state.view = std::make_unique<EBrowserViewBounceView>(
            place, edge == BounceEdge::Top ? EBrowserViewBounceView::kTop
                                           : EBrowserViewBounceView::kBottom);
        host_.addSubview(*state.view);
    } else if (state.view->isHidden()) {
        if (edge == BounceEdge::Bottom) {
            state.view->setContentFrame(place);
        }
        state.view->setHidden(false);
    }
    placeBounceViews();
    updateScrollReporting();
}

void PullToRefresh::hideBounceView(BounceEdge edge) {
    if (EBrowserViewBounceView* view = bounceView(edge)) {
        view->setHidden(true);
    }
    updateScrollReporting();
}

void PullToRefresh::setInset(BounceEdge edge, double inset, double durationSeconds) {
    Edge& state = edgeOf(edge);
    if (state.inset == inset) {
        return;
    }
    state.inset = inset;
    content_.setContentInset(contentInset(BounceEdge::Top), contentInset(BounceEdge::Bottom),
                             durationSeconds);
}

// The views keep their place in content coordinates; on screen they move with the
// content. The footer stays just below the content when the content grows or shrinks
// (a page that loads more items at its bottom edge would otherwise cover it).
void PullToRefresh::placeBounceViews() {
    EBrowserViewBounceView* footer = bounceView(BounceEdge::Bottom);
    if (footer && metrics_.contentHeight > 0 &&
        footer->contentFrame().y != metrics_.contentHeight) {
        Rect below = footer->contentFrame();
        below.y = metrics_.contentHeight;
        footer->setContentFrame(below);
    }
    for (BounceEdge edge : kEdges) {
        if (EBrowserViewBounceView* view = bounceView(edge)) {
            Rect placed = view->contentFrame();
            placed.y -= metrics_.offsetY;
            view->setFrame(placed);
        }
    }
}

void PullToRefresh::updateScrollReporting() {
    bool wanted = false;
    for (BounceEdge edge : kEdges) {
        const Edge& state = edges_[index(edge)];
        wanted = wanted || state.events || state.refreshing || visibleView(edge) != nullptr;
    }
    if (wanted != reportsScrolling_) {
        reportsScrolling_ = wanted;
        content_.setReportsScrolling(wanted);
    }
}

}  // namespace tessera
