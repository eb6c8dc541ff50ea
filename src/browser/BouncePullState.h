#pragma once

#include <optional>
#include <string>

#include "platform/WebContent.h"

namespace tessera {

// The pull-to-refresh rules of a browser view's two edges, without any view: where a
// drag stands, which event is due and what a release does. EBrowserView keeps the state
// (mTopBounceState, mBottomBounceState and its flags) and applies what these decide.
//
// Offsets are measured as a scroll view measures them: offsetY is the distance of the
// viewport's top from the content's top, negative while the content is pulled (or held)
// below its top edge, and above contentHeight - viewportHeight while it is pulled above
// its bottom edge.

enum class BounceEdge : int { Top = 0, Bottom = 1 };

// How far an edge must be pulled before letting go starts a refresh.
inline constexpr double kBouncePullThreshold = 65;
// How far a refreshing page is held away from the pulled edge.
inline constexpr double kBounceLoadingHold = 60;
// How long holding and releasing the content takes.
inline constexpr double kBounceHoldAnimationSeconds = 0.2;

// The events an edge reports (the second argument of uexWindow.onBounceStateChange).
enum BounceEvent : int {
    kBounceEventPulling = 0,
    kBounceEventPastThreshold = 1,
    kBounceEventReleased = 2,
};

// Where a drag stands with respect to one edge.
enum class PullStage { None, Pulling, PastThreshold };

// The stage of a drag at the edge. The bottom edge counts every offset below the top of
// the content as pulling, so its pulling event comes with the first scroll down.
PullStage pullStageAt(BounceEdge edge, const ScrollMetrics& metrics);

// Whether letting go at these metrics starts a refresh of the edge (threshold included).
bool releasedPastThreshold(BounceEdge edge, const ScrollMetrics& metrics);

// Whether the content lies beyond the edge (pulled or held away from it).
bool pulledBeyondEdge(BounceEdge edge, const ScrollMetrics& metrics);

// Moves an edge's pull state for a drag stage and answers the event that is due, if any.
// Each event is due only when the state changes to the value that follows it: pulling
// leads to 1, passing the threshold to 0. As a new edge starts at 0, the first event of
// a pull is the pulling one; crossing the threshold back and forth reports one event
// per crossing.
std::optional<BounceEvent> advancePullState(int& state, PullStage stage);

// The state after a release that starts a refresh.
inline constexpr int kBounceStateReleased = 2;

// "if(uexWindow.onBounceStateChange!=null){uexWindow.onBounceStateChange(edge,event);}"
std::string bounceEventStatement(BounceEdge edge, BounceEvent event);

}  // namespace tessera
