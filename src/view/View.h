#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "util/Geometry.h"

namespace tessera {

class View;
class WebContent;

// What a view draws under its children. The backend mirrors each kind with a widget of
// its own and reads what to show from here; it never needs the class of the view.
struct WebPageContent {
    WebContent* page = nullptr;  // non-owning: the view that shows it owns it
};
struct ImageContent {
    std::string imagePath;
    // The picture's turn about its centre, in half turns, and how long turning to it takes.
    double rotationHalfTurns = 0;
    double rotationSeconds = 0;
};
struct LabelContent {
    std::string text;
    Color textColor{0, 0, 0, 1};
    double fontSize = 14;
};
enum class ActivityIndicatorStyle { White, WhiteLarge, Gray };
struct ActivityIndicatorContent {
    ActivityIndicatorStyle style = ActivityIndicatorStyle::Gray;
    bool animating = false;
};
using ViewContent = std::variant<std::monostate, WebPageContent, ImageContent, LabelContent,
                                 ActivityIndicatorContent>;

// How a transition looks; the ids pages use map onto these (see BAnimition).
enum class TransitionKind {
    None,
    PushFromLeft,
    PushFromRight,
    PushFromBottom,
    PushFromTop,
    Fade,
    FlipFromLeft,
    FlipFromRight
};

struct Transition {
    TransitionKind kind = TransitionKind::None;
    double durationSeconds = 0.2;
};

// The backend's mirror of one view. The core tells it what changed; it draws.
class ViewPeer {
  public:
    virtual ~ViewPeer() = default;
    virtual void frameChanged() {}
    virtual void hiddenChanged() {}
    virtual void backgroundColorChanged() {}
    // What a content view shows changed (the picture of an image view, a label's text).
    virtual void contentChanged() {}
    // The ordered list of children changed (added, removed or reordered).
    virtual void childrenChanged() {}
    // Animate the change between the picture before the last reordering and now.
    virtual void playTransition(const Transition&) {}
};

// Backends install a factory so that every view gets a peer when it is created.
using ViewPeerFactory = std::unique_ptr<ViewPeer> (*)(View&);

// A node of the retained view tree: a frame in its parent's coordinates, ordered
// children (the last one is in front), hidden state, a background colour and the
// flexible-size rules that make a child follow its parent's size.
//
// The tree does not own its nodes: the objects that create views (windows, containers)
// hold them in owning fields, and a view leaves its parent when it is destroyed.
class View {
  public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    const Rect& frame() const { return frame_; }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {0, 0, frame_.width, frame_.height}; }

    View* superview() const { return superview_; }
    const std::vector<View*>& subviews() const { return subviews_; }
    bool isDescendantOf(const View& ancestor) const;

    // Adds on top of the existing children; a view that has another parent leaves it.
    void addSubview(View& child);
    void insertSubview(View& child, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(View& child);
    void sendSubviewToBack(View& child);
    std::optional<size_t> indexOfSubview(const View& child) const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

    // Rounds the corners of everything the view draws (its background and children).
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    bool flexibleWidth() const { return flexibleWidth_; }
    bool flexibleHeight() const { return flexibleHeight_; }
    void setFlexibleSize(bool width, bool height);

    // Plays a transition of this view's content (its children) through the backend.
    void playTransition(const Transition& transition);
    // The last transition played on this view; tests read it.
    const std::optional<Transition>& lastTransition() const { return lastTransition_; }

    // Called when the user taps the view (buttons of the tool bar, toasts). The backend
    // delivers taps only to views that have a handler.
    void setTapHandler(std::function<void()> handler) { tapHandler_ = std::move(handler); }
    bool hasTapHandler() const { return static_cast<bool>(tapHandler_); }
    void tap() {
        if (tapHandler_) {
            auto handler = tapHandler_;
            handler();
        }
    }

    // What the view draws under its children (nothing for a plain view).
    const ViewContent& viewContent() const { return content_; }

    // Which children are wholly covered by an opaque, square-cornered, shown sibling in
    // front of them, laid out in an area of the given size (the view's own size unless
    // the backend lays it out at another). Covered children keep their size but need not
    // be drawn: a window behind an opaque one stops drawing and gives up its buffers.
    // One flag per child, in the order of subviews().
    std::vector<bool> coveredSubviews(const Size& area) const;

    ViewPeer* peer() const { return peer_.get(); }
    static void setPeerFactory(ViewPeerFactory factory);

  protected:
    // Content views set what they show; the backend hears of each change.
    void setViewContent(ViewContent content);
    ViewContent& mutableViewContent() { return content_; }
    void viewContentChanged();

  private:
    void detachChild(View& child);
    void notifyChildrenChanged();

    Rect frame_;
    View* superview_ = nullptr;
    std::vector<View*> subviews_;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    double cornerRadius_ = 0;
    bool flexibleWidth_ = false;
    bool flexibleHeight_ = false;
    std::optional<Transition> lastTransition_;
    std::function<void()> tapHandler_;
    ViewContent content_;
    std::unique_ptr<ViewPeer> peer_;
};

}  // namespace tessera
