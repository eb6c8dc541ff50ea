/*
 * Builds modal GTK screens that let the user choose one picture from a folder or look through a
 * set of pictures. Each screen is set up for display by its constructor and closed by its
 * destructor, so it shows no longer than its owner keeps it. Taps and the automation's calls end
 * in the same methods: finish in the chooser, which closes and then reports the choice, close and
 * openRow in a viewer. A viewer's pictures sit in slots that read a local file at once or let a
 * web request fill them later.
 */
#include "backends/gtk/GtkImageScreens.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "backends/gtk/GtkViewPeer.h"
#include "backends/gtk/ModalListWindow.h"
#include "backends/gtk/PopoverListFrame.h"
#include "platform/HttpClient.h"
#include "util/AppEnvironment.h"
#include "util/GLibLifetime.h"
#include "util/GLibPtr.h"
#include "util/Log.h"

namespace tessera::gtk {

namespace {

// These texts are both what the frames show and what title(), labels() and press() use, so a
// button and its automation label cannot drift apart.
constexpr const char* kChooserTitle = "选择图片";
constexpr const char* kCancel = "取消";
constexpr const char* kBack = "返回";
// Remote pictures larger than this, or idle for longer than the time-out, are not shown.
constexpr uint64_t kRemoteLimit = 20 * 1024 * 1024;
constexpr std::chrono::seconds kRemoteTimeout{20};
// Edge in pixels of a grid picture and of the placeholder's box.
constexpr int kPictureSize = 96;

// Reads only as much of the file as is needed to recognise its format, so a damaged picture can
// pass here and still fail to decode later. The format returned belongs to gdk-pixbuf and is not
// freed.
bool isPicture(const std::string& path) {
    return gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr) != nullptr;
}

// The file a local address of a viewer names, or no value for a web address.
std::optional<std::string> localFile(const std::string& address) {
    const AppEnvironment& environment = AppEnvironment::current();
    if (address.starts_with("documents://")) {
        return environment.documentsPath() + "/" + address.substr(12);
    }
    if (address.starts_with("bundle://")) {
        return environment.bundlePath() + "/" + address.substr(9);
    }
    if (address.starts_with("/")) {
        return address;
    }
    // Web addresses and unknown schemes both end here; PictureSlot tells them apart.
    return std::nullopt;
}

GtkWidget* placeholder() {
    GtkWidget* image = gtk_image_new_from_icon_name("image-missing-symbolic");
    // The icon is drawn at 48 pixels in the middle of a 96 pixel box.
    gtk_image_set_pixel_size(GTK_IMAGE(image), kPictureSize / 2);
    gtk_widget_set_size_request(image, kPictureSize, kPictureSize);
    return image;
}

// The box comes back with a floating reference, which the list takes over when the row is
// appended. An empty caption adds no label, so the picture stands alone.
GtkWidget* captionRow(GtkWidget* picture, const std::string& caption) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_widget_set_margin_start(box, 12);
    gtk_widget_set_margin_top(box, 6);
    gtk_widget_set_margin_bottom(box, 6);
    gtk_box_append(GTK_BOX(box), picture);
    if (!caption.empty()) {
        gtk_box_append(GTK_BOX(box), gtk_label_new(caption.c_str()));
    }
    return box;
}

// One picture in a frame: loaded from its file at once, or from the web in the background,
// else the placeholder. The web request goes with the object.
class PictureSlot {
  public:
    // Each path either calls show() before returning or leaves the frame empty until the request
    // completes. The frame has its full size from the start, so rows do not jump when a picture
    // arrives.
    PictureSlot(HttpClient* http, const std::string& address, int size) : size_(size) {
        frame_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_size_request(frame_, size, size);
        if (std::optional<std::string> file = localFile(address)) {
            GError* error = nullptr;
            // TRUE keeps the proportions: a 1920 by 1080 file in a slot of 96 is loaded as 96 by
            // 54. A missing or undecodable file gives null, which show() turns into the
            // placeholder.
            GdkPixbuf* pixbuf =
                gdk_pixbuf_new_from_file_at_scale(file->c_str(), size, size, TRUE, &error);
            show(pixbuf);
            g_clear_error(&error);
            return;
        }
        // Without a client, or with an address that is neither a file nor http(s), nothing could
        // ever fill the frame, so the placeholder is final.
        if (http == nullptr ||
            !(address.starts_with("http://") || address.starts_with("https://"))) {
            show(nullptr);
            return;
        }
        HttpRequest request;
        request.url = address;
        request.timeout = kRemoteTimeout;
        request.maxBodySize = kRemoteLimit;
        HttpCallbacks callbacks;
        // The completion holds the address of this slot, so a slot must not move while its request
        // runs. ViewerWindow therefore keeps slots behind unique_ptr, where growth of the vector
        // leaves them in place.
        callbacks.onComplete = [this](HttpCompletion completion) {
            GdkPixbuf* pixbuf = nullptr;
            // Only status 200 counts as a picture; a 404 page, for example, is never given to the
            // decoder.
            if (completion.ok() && completion.response.status == 200) {
                GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
                // The size has to be set before the first bytes are written, because the loader
                // fixes it once it has read the picture's header.
                gdk_pixbuf_loader_set_size(loader, size_, size_);
                const std::string& body = completion.response.body;
                // Closing is part of decoding: it reports a body that was cut short, so a picture
                // is accepted only when both the write and the close succeed.
                if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(body.data()),
                                            body.size(), nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr)) {
                    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
                    if (pixbuf) {
                        // The loader owns the pixbuf it hands out. This extra reference keeps it
                        // alive past the unref of the loader and is the one show() gives up.
                        g_object_ref(pixbuf);
                    }
                } else {
                    // A loader must be closed before its last reference goes, also when the write
                    // failed.
                    gdk_pixbuf_loader_close(loader, nullptr);
                }
                g_object_unref(loader);
            }
            show(pixbuf);
        };
        request_ = http->start(std::move(request), std::move(callbacks));
    }
    GtkWidget* widget() const { return frame_; }
    bool loaded() const { return loaded_; }

  private:
    // Takes the pixbuf (null for the placeholder).
    void show(GdkPixbuf* pixbuf) {
        if (pixbuf) {
            // The texture and the picture widget hold what they need themselves, so both
            // references can be dropped once the widget is in the frame.
            GdkTexture* texture = gdk_texture_new_for_pixbuf(pixbuf);
            GtkWidget* picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
            gtk_widget_set_size_request(picture, size_, size_);
            gtk_box_append(GTK_BOX(frame_), picture);
            g_object_unref(texture);
            g_object_unref(pixbuf);
            loaded_ = true;
        } else {
            gtk_box_append(GTK_BOX(frame_), placeholder());
        }
    }
    int size_;
    GtkWidget* frame_ = nullptr;
    bool loaded_ = false;
    HttpRequestHandle request_;
};

// The chooser "选择图片": a window of its own on a phone, a popover on a tablet, listed
// the same way (with its placement) and driven by the same buttons and rows.
class Chooser final : public ImageScreen, private ModalScreen {
  public:
    // Picks the frame, lists the folder, appends the rows and only then presents, so the screen
    // comes up complete. The folder is read once; files added later do not appear.
    Chooser(GtkWindow* parent, GtkWidget* anchorWidget, std::optional<Rect> spot,
            ModalScreens* screens, const std::string& folder,
            std::function<void(std::optional<std::string>)> done)
        : folder_(folder), done_(std::move(done)) {
        // A row number is used directly as an index into names_. That holds because the rows are
        // appended below in the order of names_, which must not change afterwards.
        ModalListWindow::Callbacks callbacks{
            [this] { finish(std::nullopt); },
            [this](size_t row) { finish(folder_ + "/" + names_[row]); },
            {}};
        // A popover needs both a widget and a rectangle to point at; lacking either, the chooser
        // is a window. Exactly one of popover_ and window_ is set from here on, and the other
        // methods branch on that.
        if (anchorWidget && spot) {
            popover_ = std::make_unique<PopoverListFrame>(anchorWidget, *spot, kChooserTitle,
                                                          kCancel, 340, 440, std::move(callbacks));
        } else {
            window_ = std::make_unique<ModalListWindow>(parent, kChooserTitle, kCancel, 360, 520,
                                                        nullptr, std::move(callbacks));
        }
        GtkListBox* list = popover_ ? popover_->list() : window_->list();
        std::error_code error;
        // With the error code a folder that cannot be opened gives an empty range, so the chooser
        // comes up without rows. Subfolders are skipped, while links to picture files are followed
        // and listed.
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            if (item.is_regular_file(error) && isPicture(item.path().string())) {
                names_.push_back(item.path().filename().string());
            }
        }
        // Directory order is unspecified, so the names are sorted, by bytes: "B.png" comes before
        // "a.png", and "IMG_10.png" before "IMG_2.png".
        std::sort(names_.begin(), names_.end());
        for (const std::string& name : names_) {
            GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_scale((folder_ + "/" + name).c_str(),
                                                                  48, 48, TRUE, nullptr);
            GtkWidget* picture = placeholder();
            if (pixbuf) {
                GdkTexture* texture = gdk_texture_new_for_pixbuf(pixbuf);
                picture = gtk_picture_new_for_paintable(GDK_PAINTABLE(texture));
                gtk_widget_set_size_request(picture, 48, 48);
                g_object_unref(texture);
                g_object_unref(pixbuf);
            }
            gtk_list_box_append(list, captionRow(picture, name));
        }
        // The chooser is listed while it is on display.
        if (popover_) {
            // A popover comes up only after its view is on screen, possibly later than this
            // constructor, so listing waits for its callback. A window can be listed right away.
            popover_->present([this, screens] {
                if (screens) {
                    listed_ = screens->add(*this);
                }
            });
        } else {
            window_->present();
            if (screens) {
                listed_ = screens->add(*this);
            }
        }
    }
    ~Chooser() override { close(); }

    std::string title() const override { return kChooserTitle; }
    std::string text() const override { return folder_; }
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels{kCancel};
        labels.insert(labels.end(), names_.begin(), names_.end());
        return labels;
    }
    // An empty answer means success, any other text is the reason for refusal. The cancel label is
    // tested first, so a file with that very name cannot be picked here, only through choose().
    std::string press(const std::string& label) override {
        if (label == kCancel) {
            finish(std::nullopt);
            return {};
        }
        if (std::find(names_.begin(), names_.end(), label) == names_.end()) {
            return "the newest screen has no button or row '" + label + "'";
        }
        finish(folder_ + "/" + label);
        return {};
    }
    std::string escape() override {
        finish(std::nullopt);
        return {};
    }
    std::string choose(const std::string& path) override {
        const std::filesystem::path chosen(path);
        // The folder is compared as written, not resolved: with "/p" as the folder, "/p/a.png" is
        // accepted but "/p/../p/a.png" is refused, though both name the same file.
        if (chosen.parent_path() != std::filesystem::path(folder_) ||
            std::find(names_.begin(), names_.end(), chosen.filename().string()) == names_.end()) {
            return "the chooser lists no picture " + path;
        }
        finish(path);
        return {};
    }
    std::string tapOutside() override {
        if (!popover_) {
            return ModalScreen::tapOutside();
        }
        // The popover's "closed" answers, as it does for a real tap.
        popover_->tapOutside();
        return {};
    }
    std::string placement() const override {
        return popover_ ? popover_->placement() : ModalScreen::placement();
    }

  private:
    // Moving the callback out first makes the answer single: if closing the frame leads back here,
    // done_ is already empty. The callback runs last, from a local, so no member is touched after
    // it and it may destroy the chooser.
    void finish(std::optional<std::string> chosen) {
        auto done = std::move(done_);
        done_ = nullptr;
        close();
        if (done) {
            done(std::move(chosen));
        }
    }
    // Runs from finish() and again from the destructor, so every step must bear being repeated.
    void close() {
        listed_.reset();
        if (popover_) {
            popover_->close();
        }
        if (window_) {
            window_->close();
        }
    }

    std::string folder_;
    std::vector<std::string> names_;
    std::function<void(std::optional<std::string>)> done_;
    std::unique_ptr<ModalListWindow> window_;
    std::unique_ptr<PopoverListFrame> popover_;
    ModalScreens::Registration listed_;
};

// A viewer: the title, 返回, and one row per picture; in a grid a row opens the picture
// in a viewer of its own, pushed over the grid, whose 返回 comes back to it.
class ViewerWindow final : public ImageScreen, private ModalScreen {
  public:
    // The frame's callbacks and the listing hold this object's address, so a viewer stays where it
    // was built, behind a unique_ptr.
    ViewerWindow(GtkWindow* parent, ModalScreens* screens, HttpClient* http, std::string title,
                 std::vector<ViewerPhoto> photos, bool grid)
        : parent_(parent),
          screens_(screens),
          http_(http),
          title_(std::move(title)),
          photos_(std::move(photos)),
          grid_(grid),
          frame_(parent, title_.c_str(), kBack, 360, 520, nullptr,
                 {[this] { close(); }, [this](size_t row) { openRow(row); }, {}}) {
        const int size = grid_ ? kPictureSize : 320;
        for (const ViewerPhoto& photo : photos_) {
            slots_.push_back(std::make_unique<PictureSlot>(http_, photo.address, size));
            // The list now owns the row and the slot's frame in it; the slot keeps a plain pointer
            // for filling it later.
            gtk_list_box_append(frame_.list(), captionRow(slots_.back()->widget(), photo.caption));
        }
        frame_.present();
        if (screens) {
            listed_ = screens->add(*this);
        }
    }
    ~ViewerWindow() override { close(); }

    std::string title() const override { return title_; }
    std::string text() const override {
        std::string text;
        for (const ViewerPhoto& photo : photos_) {
            text += (text.empty() ? "" : " ; ") + photo.address;
        }
        return text;
    }
    // Rows are offered as labels only in a grid, since elsewhere tapping one does nothing.
    std::vector<std::string> labels() const override {
        std::vector<std::string> labels{kBack};
        if (grid_) {
            for (const ViewerPhoto& photo : photos_) {
                labels.push_back(photo.caption);
            }
        }
        return labels;
    }
    std::string press(const std::string& label) override {
        if (label == kBack) {
            close();
            return {};
        }
        // Outside a grid the loop never runs. Of several pictures with the same caption the first
        // is opened.
        for (size_t i = 0; grid_ && i < photos_.size(); ++i) {
            if (photos_[i].caption == label) {
                openRow(i);
                return {};
            }
        }
        return "the newest screen has no button or row '" + label + "'";
    }
    std::string escape() override {
        close();
        return {};
    }

  private:
    // Opens one picture over the grid. The pushed viewer is not a grid itself, so viewers nest one
    // deep at most. An earlier pushed viewer, closed or not, is destroyed when the new one is
    // assigned.
    void openRow(size_t row) {
        if (!grid_ || row >= photos_.size() || !frame_.isOpen()) {
            return;
        }
        pushed_ =
            std::make_unique<ViewerWindow>(frame_.window(), screens_, http_, photos_[row].caption,
                                           std::vector<ViewerPhoto>{photos_[row]}, false);
    }
    // The pushed viewer goes first, because its window has this one as parent. Clearing the slots
    // drops their requests, so no late completion tries to fill a frame of a closed window.
    void close() {
        pushed_.reset();
        listed_.reset();
        frame_.close();
        slots_.clear();
    }

    GtkWindow* parent_;
    ModalScreens* screens_;
    HttpClient* http_;
    // Must stay declared before frame_, whose constructor is given title_.c_str(); members are
    // initialised in the order of declaration.
    std::string title_;
    std::vector<ViewerPhoto> photos_;
    bool grid_;
    ModalListWindow frame_;
    std::vector<std::unique_ptr<PictureSlot>> slots_;
    std::unique_ptr<ViewerWindow> pushed_;
    ModalScreens::Registration listed_;
};

}  // namespace

std::optional<std::string> GtkImageScreens::libraryFolder() {
    // GLib caches the special folders; the reload makes a change of the user's settings count
    // without a restart.
    g_reload_user_special_dirs_cache();
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // The setting can be absent or name a folder that no longer exists; both mean there is no
    // library.
    if (folder == nullptr || !g_file_test(folder, G_FILE_TEST_IS_DIR)) {
        return std::nullopt;
    }
    // GLib owns the string, and a later reload may replace it, hence the copy.
    return std::string(folder);
}

std::unique_ptr<ImageScreen> GtkImageScreens::showChooser(
    const std::string& folder, std::optional<PopoverAnchor> anchor,
    std::function<void(std::optional<std::string>)> done) {
    // A view the backend has no widget for has nothing to point from: the window serves.
    GtkWidget* anchorWidget = anchor && anchor->view ? widgetForView(*anchor->view) : nullptr;
    return std::make_unique<Chooser>(parent_, anchorWidget,
                                     anchor ? std::optional<Rect>(anchor->rect) : std::nullopt,
                                     screens_, folder, std::move(done));
}

std::unique_ptr<ImageScreen> GtkImageScreens::showViewer(const std::string& title,
                                                         std::vector<ViewerPhoto> photos,
                                                         bool grid) {
    return std::make_unique<ViewerWindow>(parent_, screens_, http_, title, std::move(photos), grid);
}

}  // namespace tessera::gtk
