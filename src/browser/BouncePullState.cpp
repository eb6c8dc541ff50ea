/*
 * Works out pull-to-refresh stages and events from scroll offsets. A drag's metrics give a stage,
 * the stage moves the caller's state for that edge, and a due event becomes a script statement for
 * the page. The state integer belongs to the caller, who needs a separate one for each edge.
 */
#include "browser/BouncePullState.h"

#include "util/Format.h"

namespace tessera {

namespace {

// The offset at which the bottom edge is pulled by the threshold.
double bottomThresholdOffset(const ScrollMetrics& metrics) {
    // With content 1000 high in a viewport of 600, the bottom edge is reached at offset 400 and
    // the threshold at 465.
    return metrics.contentHeight - metrics.viewportHeight + kBouncePullThreshold;
}

}  // namespace

PullStage pullStageAt(BounceEdge edge, const ScrollMetrics& metrics) {
    const double y = metrics.offsetY;
    if (edge == BounceEdge::Top) {
        // The comparison is strict, so exactly -65 still counts as Pulling, although a release
        // there already starts a refresh.
        if (y < -kBouncePullThreshold) {
            return PullStage::PastThreshold;
        }
        if (y < 0) {
            return PullStage::Pulling;
        }
        return PullStage::None;
    }
    const double threshold = bottomThresholdOffset(metrics);
    if (y > threshold) {
        return PullStage::PastThreshold;
    }
    if (y > 0 && y < threshold) {
        return PullStage::Pulling;
    }
    return PullStage::None;
}

bool releasedPastThreshold(BounceEdge edge, const ScrollMetrics& metrics) {
    return edge == BounceEdge::Top ? metrics.offsetY <= -kBouncePullThreshold
                                   : metrics.offsetY >= bottomThresholdOffset(metrics);
}

bool pulledBeyondEdge(BounceEdge edge, const ScrollMetrics& metrics) {
    return edge == BounceEdge::Top ? metrics.offsetY < 0 : metrics.offsetY > 0;
}

// From state 0, Pulling sets 1 and reports event 0; PastThreshold then sets 0 and reports event 1.
// From the released state 2, either stage reports its event, as neither leads to 2.
std::optional<BounceEvent> advancePullState(int& state, PullStage stage) {
    switch (stage) {
        case PullStage::Pulling:
            if (state != 1) {
                state = 1;
                return kBounceEventPulling;
            }
            return std::nullopt;
        case PullStage::PastThreshold:
            if (state != 0) {
                state = 0;
                return kBounceEventPastThreshold;
            }
            return std::nullopt;
        // Returning to rest leaves the state as it was, so a new pull from state 1 reports no
        // second pulling event.
        case PullStage::None:
            return std::nullopt;
    }
    return std::nullopt;
}

std::string bounceEventStatement(BounceEdge edge, BounceEvent event) {
    return format("if(uexWindow.onBounceStateChange!=null){uexWindow.onBounceStateChange(%d,%d);}",
                  static_cast<int>(edge), static_cast<int>(event));
}

}  // namespace tessera
