#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/gtk/ModalScreens.h"

namespace tessera::gtk {

// The frame of the camera, scanner and player screens: a window modal to and transient
// for the application window, the size of the device, with a bar titled as given, a
// picture filling the rest (or one line of text) and its buttons in the bar. Listed in
// the modal screens while shown (see `list`). Escape and the window's close request do
// what the escape callback does. No callback runs after `close`.
class CaptureWindow final : private ModalScreen {
  public:
    struct Button {
        std::string label;
        std::function<void()> pressed;
    };

    CaptureWindow(GtkWindow* parent, ModalScreens* screens, std::string title,
                  std::vector<Button> buttons, std::function<void()> escaped);
    ~CaptureWindow() override;
    CaptureWindow(const CaptureWindow&) = delete;
    CaptureWindow& operator=(const CaptureWindow&) = delete;

    // Shows the frame in the picture.
    void showFrame(GdkTexture* frame);
    // Shows one line in place of the picture.
    void showLine(const std::string& line);
    // The text the automation lists under the title.
    void setText(std::string text) { text_ = std::move(text); }
    void setSensitive(const std::string& label, bool sensitive);

    void present();
    // Lists the screen for the automation, once.
    void list();
    void close();
    bool isOpen() const { return window_ != nullptr; }

  private:
    std::string title() const override { return title_; }
    std::string text() const override { return text_; }
    std::vector<std::string> labels() const override;
    std::string press(const std::string& label) override;
    std::string escape() override;

    static void onClicked(GtkButton* button, gpointer data);
    static gboolean onCloseRequest(GtkWindow*, gpointer data);
    static gboolean onKey(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                          gpointer data);
    static void onDestroy(GtkWidget*, gpointer data);

    ModalScreens* screens_;
    std::string title_;
    std::string text_;
    std::vector<Button> buttons_;
    std::vector<GtkWidget*> buttonWidgets_;
    std::function<void()> escaped_;
    GtkWindow* window_ = nullptr;
    GtkWidget* stack_ = nullptr;
    GdkPaintable* frames_ = nullptr;
    GtkWidget* picture_ = nullptr;
    GtkWidget* line_ = nullptr;
    ModalScreens::Registration listed_;
};

}  // namespace tessera::gtk
