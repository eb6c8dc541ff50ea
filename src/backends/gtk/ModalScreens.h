#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace tessera::gtk {

// One modal dialog or screen as the tools that drive the application see it (the
// end-to-end test automation): what it shows and what a user can do with it. Every
// action answers an empty text when it was done, else the reason it was not.
class ModalScreen {
  public:
    virtual ~ModalScreen() = default;

    virtual std::string title() const = 0;
    // The text under the title: a dialog's message, a picker's current folder or hint.
    virtual std::string text() const = 0;
    // What `press` accepts, in order: the buttons, then the rows of a list.
    virtual std::vector<std::string> labels() const = 0;

    // Presses the button or taps the row of that label, as a click does.
    virtual std::string press(const std::string& label) = 0;
    // What the Escape key does: the cancel answer where there is one, else closing with
    // no answer.
    virtual std::string escape() = 0;
    // Puts the text into the screen's text field.
    virtual std::string type(const std::string& text);
    // Chooses a file or folder, for screens that choose one.
    virtual std::string choose(const std::string& path);
    // Sets the screen's value (a date, a time), for screens that hold one.
    virtual std::string set(const std::string& value);
    // What a tap outside the screen does: a popover closes as if the user had tapped
    // beside it (its cancel answer); a modal window takes no such tap.
    virtual std::string tapOutside();
    // Where the screen is shown: "window" for a window of its own (the default), "popover
    // X Y W H" for a popover, with the rectangle it points at in the coordinates of the
    // view it is attached to as GTK holds it, "in the page" for a panel laid into a page.
    virtual std::string placement() const;
};

// The placement of a popover screen: "popover X Y W H" with the rectangle it points at, or
// "hidden popover ..." when GTK does not show it.
std::string popoverPlacement(GtkPopover* popover);

// The modal dialogs and screens on display, oldest first. A screen registers when it is
// presented and stays listed while the registration lives; registrations may outlive the
// registry.
class ModalScreens {
  public:
    ModalScreens();
    ~ModalScreens();
    ModalScreens(const ModalScreens&) = delete;
    ModalScreens& operator=(const ModalScreens&) = delete;

    struct State;

    // Lists the screen until the registration is destroyed or reset.
    class Registration {
      public:
        Registration() = default;
        Registration(std::weak_ptr<State> state, ModalScreen* screen);
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        void reset();

      private:
        std::weak_ptr<State> state_;
        ModalScreen* screen_ = nullptr;
    };

    [[nodiscard]] Registration add(ModalScreen& screen);

    // The screens listed now, oldest first.
    std::vector<ModalScreen*> shown() const;
    // The newest screen, or nullptr when none is shown.
    ModalScreen* newest() const;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace tessera::gtk
