/*
 * Keeps the list of open modal screens and supplies the refusals for actions a screen does not
 * override. add() lists a raw pointer and returns a registration whose end takes it off again, so
 * a screen must live at least as long as its registration. The registry alone owns the shared
 * state; registrations hold it weakly and find nothing once the registry is gone.
 */
#include "backends/gtk/ModalScreens.h"

#include <algorithm>
#include <utility>

namespace tessera::gtk {

std::string ModalScreen::type(const std::string&) {
    return "the newest screen has no text field";
}

std::string ModalScreen::choose(const std::string&) {
    return "the newest screen chooses no file";
}

std::string ModalScreen::set(const std::string&) {
    return "the newest screen holds no value to set";
}

std::string ModalScreen::tapOutside() {
    return "the newest screen is modal: a tap outside it does nothing";
}

std::string ModalScreen::placement() const {
    return "window";
}

std::string popoverPlacement(GtkPopover* popover) {
    GdkRectangle spot{};
    const bool pointing = gtk_popover_get_pointing_to(popover, &spot);
    // An unmapped popover pointing at a 30 by 40 rectangle at (10, 20) gives "hidden popover 10 20
    // 30 40"; without a rectangle the numbers are left out.
    std::string placement =
        gtk_widget_get_mapped(GTK_WIDGET(popover)) ? "popover" : "hidden popover";
    if (pointing) {
        placement += " " + std::to_string(spot.x) + " " + std::to_string(spot.y) + " " +
                     std::to_string(spot.width) + " " + std::to_string(spot.height);
    }
    return placement;
}

struct ModalScreens::State {
    std::vector<ModalScreen*> screens;
};

ModalScreens::ModalScreens() : state_(std::make_shared<State>()) {}

ModalScreens::~ModalScreens() = default;

ModalScreens::Registration::Registration(std::weak_ptr<State> state, ModalScreen* screen)
    : state_(std::move(state)), screen_(screen) {}

ModalScreens::Registration::~Registration() {
    reset();
}

ModalScreens::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), screen_(std::exchange(other.screen_, nullptr)) {}

ModalScreens::Registration& ModalScreens::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        // Takes the screen held so far off the list before the new one replaces it.
        reset();
        state_ = std::move(other.state_);
        screen_ = std::exchange(other.screen_, nullptr);
    }
    return *this;
}

void ModalScreens::Registration::reset() {
    if (screen_ == nullptr) {
        return;
    }
    if (auto state = state_.lock()) {
        // The others keep their order: with A, B and C listed, removing B leaves C the newest.
        std::erase(state->screens, screen_);
    }
    screen_ = nullptr;
    state_.reset();
}

ModalScreens::Registration ModalScreens::add(ModalScreen& screen) {
    state_->screens.push_back(&screen);
    // Dropping the result unlists the screen at once.
    return Registration(state_, &screen);
}

std::vector<ModalScreen*> ModalScreens::shown() const {
    // A copy, so screens may come and go while the caller walks it.
    return state_->screens;
}

ModalScreen* ModalScreens::newest() const {
    return state_->screens.empty() ? nullptr : state_->screens.back();
}

}  // namespace tessera::gtk
