/*
 * Keeps a tree of views and passes changes of frame, content, look and order to an optional
 * backend peer. Superview and subviews hold plain pointers to each other without ownership, so
 * insertion, removal and destruction update both sides. The subview list runs from back to front.
 * State is stored before the peer is called, so the peer can read the new values from within the
 * call. The factory must be set before the views that need a peer are constructed.
 */
#include "view/View.h"

#include <algorithm>

namespace tessera {

namespace {
ViewPeerFactory gPeerFactory = nullptr;
}

void View::setPeerFactory(ViewPeerFactory factory) {
    gPeerFactory = factory;
}

View::View() : View(Rect{}) {}

View::View(const Rect& frame) : frame_(frame) {
    // A derived class is not yet constructed when the factory receives the view, so the factory
    // can rely on the View part alone.
    if (gPeerFactory) {
        peer_ = gPeerFactory(*this);
    }
}

View::~View() {
    removeFromSuperview();
    // Subviews are not destroyed with their superview; clearing their back pointer keeps their own
    // later removal from reaching this dead view.
    for (View* child : subviews_) {
        child->superview_ = nullptr;
    }
    subviews_.clear();
    // The peer goes first so that the backend never sees a half-destroyed view.
    peer_.reset();
}

void View::setFrame(const Rect& frame) {
    double dw = frame.width - frame_.width;
    double dh = frame.height - frame_.height;
    frame_ = frame;
    if (dw != 0 || dh != 0) {
        // Flexible children take the whole change in size and keep their origin: when the width
        // grows from 320 to 480, a child 300 wide becomes 460. The recursion carries the change
        // down to their own flexible children, whose peers hear of it before this view's peer
        // does.
        for (View* child : subviews_) {
            if (!child->flexibleWidth_ && !child->flexibleHeight_) {
                continue;
            }
            Rect f = child->frame_;
            if (child->flexibleWidth_) {
                f.width = std::max(0.0, f.width + dw);
            }
            if (child->flexibleHeight_) {
                f.height = std::max(0.0, f.height + dh);
            }
            child->setFrame(f);
        }
    }
    if (peer_) {
        peer_->frameChanged();
    }
}

void View::setViewContent(ViewContent content) {
    content_ = std::move(content);
    viewContentChanged();
}

void View::viewContentChanged() {
    if (peer_) {
        peer_->contentChanged();
    }
}

std::vector<bool> View::coveredSubviews(const Size& area) const {
    std::vector<bool> covered(subviews_.size(), false);
    bool behindOpaque = false;
    for (size_t i = subviews_.size(); i-- > 0;) {
        // Recorded before the child itself is tested, so an opaque child does not cover itself.
        // With three subviews and the middle one filling the area opaquely, the result is true,
        // false, false.
        covered[i] = behindOpaque;
        const View& child = *subviews_[i];
        const Rect& f = child.frame_;
        if (!child.hidden_ && child.backgroundColor_.alpha >= 1 && child.cornerRadius_ == 0 &&
            f.x <= 0 && f.y <= 0 && f.maxX() >= area.width && f.maxY() >= area.height) {
            behindOpaque = true;
        }
    }
    return covered;
}

bool View::isDescendantOf(const View& ancestor) const {
    for (const View* v = this; v; v = v->superview_) {
        if (v == &ancestor) {
            return true;
        }
    }
    return false;
}

void View::addSubview(View& child) {
    insertSubview(child, subviews_.size());
}

void View::insertSubview(View& child, size_t index) {
    if (&child == this) {
        return;
    }
    // A child already here is erased directly, so the peer hears of one change, not two. The index
    // counts positions after that removal: moving A to 1 in A, B, C gives B, A, C.
    if (child.superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), &child);
        subviews_.erase(it);
    } else if (child.superview_) {
        child.superview_->detachChild(child);
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), &child);
    child.superview_ = this;
    notifyChildrenChanged();
}

void View::removeFromSuperview() {
    if (superview_) {
        superview_->detachChild(*this);
    }
}

void View::detachChild(View& child) {
    auto it = std::find(subviews_.begin(), subviews_.end(), &child);
    if (it == subviews_.end()) {
        return;
    }
    subviews_.erase(it);
    child.superview_ = nullptr;
    notifyChildrenChanged();
}

void View::bringSubviewToFront(View& child) {
    if (child.superview_ != this) {
        return;
    }
    // The size is taken before the child is erased and is then one too large; insertSubview limits
    // it to the end.
    insertSubview(child, subviews_.size());
}

void View::sendSubviewToBack(View& child) {
    if (child.superview_ != this) {
        return;
    }
    insertSubview(child, 0);
}

std::optional<size_t> View::indexOfSubview(const View& child) const {
    auto it = std::find(subviews_.begin(), subviews_.end(), &child);
    if (it == subviews_.end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(it - subviews_.begin());
}

void View::setHidden(bool hidden) {
    if (hidden_ == hidden) {
        return;
    }
    hidden_ = hidden;
    if (peer_) {
        peer_->hiddenChanged();
    }
}

void View::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    if (peer_) {
        peer_->backgroundColorChanged();
    }
}

void View::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    if (peer_) {
        // The peer has no separate call for the radius, so this one must make it read both the
        // colour and the radius again.
        peer_->backgroundColorChanged();
    }
}

// Resizes nothing by itself; the flags are read when the superview's size next changes.
void View::setFlexibleSize(bool width, bool height) {
    flexibleWidth_ = width;
    flexibleHeight_ = height;
}

void View::playTransition(const Transition& transition) {
    // Recorded even without a peer, so the last transition can be known where nothing is drawn.
    lastTransition_ = transition;
    if (peer_) {
        peer_->playTransition(transition);
    }
}

void View::notifyChildrenChanged() {
    if (peer_) {
        peer_->childrenChanged();
    }
}

}  // namespace tessera
