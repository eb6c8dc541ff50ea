/*
 * Repacks a source folder when its files change and tells the caller to reload. The constructor
 * walks the tree and sets a monitor on the folders it does not ignore; onChanged filters the
 * events, adds new folders and restarts a timer; when the timer runs out, repack builds the bundle
 * and calls reload_. The file events arrive through the GLib main loop, so nothing is noticed
 * unless it runs.
 */
#include "app/SourceWatch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/SourceRun.h"

namespace tessera::app {

namespace {

bool ignored(const std::string& name) {
    // The empty test comes first because back() is undefined on an empty string.
    return name.empty() || name[0] == '.' || name.back() == '~' || name == "settings.json";
}

}  // namespace

SourceWatch::SourceWatch(std::string sourceFolder, std::string settingsFile,
                         std::function<void(const std::string& changed)> reload)
    : source_(std::move(sourceFolder)),
      settings_(std::move(settingsFile)),
      reload_(std::move(reload)) {
    watchFolder(source_);
}

SourceWatch::~SourceWatch() {
    for (const GRefPtr<GFileMonitor>& monitor : monitors_) {
        // Disconnected by `this`, the data the handlers were connected with, so that no event
        // reaches a destroyed object.
        g_signal_handlers_disconnect_by_data(monitor.get(), this);
        g_file_monitor_cancel(monitor.get());
    }
}

void SourceWatch::watchFolder(const std::string& folder) {
    // A folder listed already keeps its one monitor; a second would report its changes twice.
    if (std::ranges::find(watched_, folder) != watched_.end()) {
        return;
    }
    GRefPtr<GFile> file = adoptGRef(g_file_new_for_path(folder.c_str()));
    GRefPtr<GFileMonitor> monitor = adoptGRef(
        g_file_monitor_directory(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (!monitor) {
        std::fprintf(stderr, "tessera run: cannot watch %s for changes\n", folder.c_str());
        return;
    }
    g_signal_connect(monitor.get(), "changed", G_CALLBACK(&SourceWatch::onChanged), this);
    monitors_.push_back(std::move(monitor));
    watched_.push_back(folder);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Links are not followed: one that points to a folder above could send the walk round in
        // circles.
        if (entry.is_directory(error) && !entry.is_symlink(error) &&
            !ignored(entry.path().filename().string())) {
            watchFolder(entry.path().string());
        }
    }
}

void SourceWatch::onChanged(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                            gpointer data) {
    auto* self = static_cast<SourceWatch*>(data);
    switch (event) {
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
        case G_FILE_MONITOR_EVENT_RENAMED:
        case G_FILE_MONITOR_EVENT_CHANGED:
            break;
        // Other events are dropped, so a mere change of attributes starts no repack.
        default:
            return;
    }
    // A file renamed into place (as editors save) is known by its new name.
    if (event == G_FILE_MONITOR_EVENT_RENAMED && other) {
        file = other;
    }
    GUniqueString path(g_file_get_path(file));
    GUniqueString name(g_file_get_basename(file));
    if (!path || !name || ignored(name.get())) {
        return;
    }
    if (event == G_FILE_MONITOR_EVENT_CREATED && g_file_test(path.get(), G_FILE_TEST_IS_DIR) &&
        !g_file_test(path.get(), G_FILE_TEST_IS_SYMLINK)) {
        self->watchFolder(path.get());
    }
    // Only the latest path is kept: when a.js and then b.js change within 250 ms, there is one
    // repack and it names b.js.
    self->lastChanged_ = path.get();
    // Debounced: an editor's save is several events, a checkout many more.
    self->settle_ =
        OwnedSource::timeout(std::chrono::milliseconds(kSettleMs), [self] { self->repack(); });
}

void SourceWatch::repack() {
    std::string changed = lastChanged_;
    // With the source /s/demo, /s/demo/widget/a.js is reported as widget/a.js; a path that does
    // not start with the source as it was spelled stays whole.
    if (changed.starts_with(source_ + "/")) {
        changed = changed.substr(source_.size() + 1);
    }
    auto packed = packSourceForRun(source_, settings_);
    // A failed pack returns without a reload but leaves the monitors in place, so the next change
    // tries again.
    if (!packed) {
        std::fprintf(stderr, "tessera run: %s changed but the source does not pack:\n%s\n",
                     changed.c_str(), packed.error().c_str());
        return;
    }
    reload_(changed);
}

}  // namespace tessera::app
