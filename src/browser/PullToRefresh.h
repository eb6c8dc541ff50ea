#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "browser/BouncePullState.h"
#include "platform/WebContent.h"

namespace tessera {

class EBrowserViewBounceView;
class View;

// The pull-to-refresh behaviour of one browser view, for both of its edges: whether the
// page hears an edge's pull events, the pull state of each edge, the refresh an edge
// runs (the page holds away from it until the page ends it), the header or footer that
// shows the stage, and the content inset that holds the page. The rules of a drag are
// BouncePullState's; this applies them to one page and its bounce views.
//
// Both edges follow the same rules; where they differ it is written down with the rule
// (the footer follows the content's end, a hidden header keeps the page from being held).
class PullToRefresh {
  public:
    using StatementSink = std::function<void(const std::string&)>;

    // host: the browser view the bounce views lie in (it spans them); content: its page
    // view; send: sends a statement to the page, in order, without waiting.
    PullToRefresh(View& host, WebContent& content, StatementSink send);
    ~PullToRefresh();
    PullToRefresh(const PullToRefresh&) = delete;
    PullToRefresh& operator=(const PullToRefresh&) = delete;

    // --- What the page asks for -----------------------------------------------------------
    // Whether the page hears the edge's pull events.
    void setEventsEnabled(BounceEdge edge, bool enabled);
    bool eventsEnabled(BounceEdge edge) const { return edges_[index(edge)].events; }
    // Shows the edge's bounce view, creating it just outside the content; a visible view
    // is not touched.
    void showBounceView(BounceEdge edge);
    void hideBounceView(BounceEdge edge);
    // The page ends the edge's refresh: the edge may be pulled again and its hold goes,
    // in an animation when its view is there to show it. The other edge may still be
    // refreshing.
    void finishRefresh(BounceEdge edge);
    // Whether the content may be dragged beyond its edges.
    void setBounces(bool bounces);
    bool bounces() const { return bounces_; }

    // --- What the page view reports ---------------------------------------------------------
    // Every change of the scroll position while reports are on (offsetY measured as a
    // scroll view measures it: negative while the content is pulled below its top edge).
    void scrollChanged(const ScrollMetrics& metrics);
    // The user let go of a drag: past an edge's threshold that edge starts refreshing.
    void dragEnded();

    // --- State --------------------------------------------------------------------------------
    bool isRefreshing(BounceEdge edge) const { return edges_[index(edge)].refreshing; }
    // The edge's pull state (see advancePullState).
    int pullState(BounceEdge edge) const { return edges_[index(edge)].pullState; }
    // The edge's bounce view once shown, or null.
    EBrowserViewBounceView* bounceView(BounceEdge edge) const;
    // How far the page is held away from the edge.
    double contentInset(BounceEdge edge) const { return edges_[index(edge)].inset; }
    const ScrollMetrics& scrollMetrics() const { return metrics_; }
    // Whether the page view sends scroll reports: exactly while something uses them (an
    // edge's pull events, an edge's refresh or a visible bounce view).
    bool reportsScrolling() const { return reportsScrolling_; }

  private:
    struct Edge {
        bool events = false;
        bool refreshing = false;
        int pullState = 0;
        double inset = 0;
        std::unique_ptr<EBrowserViewBounceView> view;
    };
    static constexpr size_t index(BounceEdge edge) { return edge == BounceEdge::Top ? 0 : 1; }
    static constexpr std::array<BounceEdge, 2> kEdges{BounceEdge::Top, BounceEdge::Bottom};

    Edge& edgeOf(BounceEdge edge) { return edges_[index(edge)]; }
    EBrowserViewBounceView* visibleView(BounceEdge edge) const;
    // Reports the stage of a drag at an edge that is not refreshing.
    void reportPull(BounceEdge edge);
    // A refreshing edge whose content lies beyond it holds the page and shows that it
    // updates.
    void holdForRefresh(BounceEdge edge);
    void setInset(BounceEdge edge, double inset, double durationSeconds);
    // The content height the footer lies below: the last report's, or the page's own
    // before any report came.
    double contentHeight() const;
    void placeBounceViews();
    void updateScrollReporting();

    View& host_;
    WebContent& content_;
    StatementSink send_;
    std::array<Edge, 2> edges_;
    ScrollMetrics metrics_;
    bool bounces_ = false;
    bool reportsScrolling_ = false;
};

}  // namespace tessera
