/*
 * Lists folders for a file picker and walks through them as the user taps rows. FileSelector holds
 * the current folder and its items; currentPage turns them into display rows, while activateRow
 * and goBack move to another folder or yield a chosen file. Row numbers are indexes into the item
 * list, so rows must be built in the same order as the items. FileExplorer ties a selector to a
 * platform picker and passes on the chosen path.
 */
#include "plugins/data/FileExplorer.h"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "plugins/data/File.h"
#include "util/GLibPtr.h"

namespace tessera {

namespace {

bool endsWith(std::string_view text, std::string_view ending) {
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// A folder that cannot be opened counts as empty, so the selector does not enter it. GDir leaves
// out "." and "..", so a first read of null means there are no entries.
bool isFolderWithoutEntries(const std::string& path) {
    GUniquePtr<GDir> dir(g_dir_open(path.c_str(), 0, nullptr));
    return !dir || g_dir_read_name(dir.get()) == nullptr;
}

// Paths are compared as the user reads them: "." and ".." steps and doubled or trailing
// slashes do not make two folders of one.
std::string canonicalFolder(const std::string& path) {
    // This works on the text alone: links are not resolved, and a relative path is taken from "/".
    // For example, "/a//b/../c/" becomes "/a/c".
    GUniqueString canonical(g_canonicalize_filename(path.c_str(), "/"));
    return canonical.get();
}

// The character after the prefix has to be a slash, otherwise "/home/me2" would count as inside
// "/home/me". The root is handled apart because it already ends in its slash. A folder is not
// inside itself.
bool isStrictlyInside(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || !path.starts_with(folder)) {
        return false;
    }
    return folder == "/" || path[folder.size()] == '/';
}

}  // namespace

FileExplorerIcon fileExplorerIcon(std::string_view name, bool isFolder, bool isEmptyFolder) {
    if (isFolder) {
        return {F_EXPLORER_FOLDER,
                isEmptyFolder ? "img/plugin_file_emptyfolder.png" : "img/plugin_file_folder.png"};
    }
    GUniqueString lowered(g_utf8_strdown(name.data(), static_cast<gssize>(name.size())));
    // The view points into lowered, which therefore has to live until the loop below is done.
    // Since names are lowered first, the endings in the table must be lower case.
    std::string_view lower = lowered ? std::string_view(lowered.get()) : name;
    struct Ending {
        std::string_view ending;
        int type;
        std::string_view image;
    };
    static constexpr Ending kEndings[] = {
        {"jpg", F_EXPLORER_PHOTO, "img/plugin_file_photo.png"},
        {"jpeg", F_EXPLORER_PHOTO, "img/plugin_file_photo.png"},
        {"png", F_EXPLORER_PHOTO, "img/plugin_file_photo.png"},
        {"gif", F_EXPLORER_PHOTO, "img/plugin_file_photo.png"},
        {"mov", F_EXPLORER_VIDEO, "img/plugin_file_video.png"},
        {"mp4", F_EXPLORER_VIDEO, "img/plugin_file_video.png"},
        {"avi", F_EXPLORER_VIDEO, "img/plugin_file_video.png"},
        {"3gp", F_EXPLORER_VIDEO, "img/plugin_file_video.png"},
        {"mp3", F_EXPLORER_MUSIC, "img/plugin_file_music.png"},
        {"zip", F_EXPLORER_ZIP, "img/plugin_file_zip.png"},
        {"txt", F_EXPLORER_DOCUMENT, "img/plugin_file_txt.png"},
        {"pdf", F_EXPLORER_DOCUMENT, "img/plugin_file_pdf.png"},
        {"docx", F_EXPLORER_DOCUMENT, "img/plugin_file_doc.png"},
        {"doc", F_EXPLORER_DOCUMENT, "img/plugin_file_doc.png"},
        {"ppt", F_EXPLORER_DOCUMENT, "img/plugin_file_ppt.png"},
        {"xls", F_EXPLORER_DOCUMENT, "img/plugin_file_excel.png"},
    };
    for (const Ending& entry : kEndings) {
        if (endsWith(lower, entry.ending)) {
            return {entry.type, std::string(entry.image)};
        }
    }
    return {F_EXPLORER_UNKNOWN, "img/plugin_file_unknown.png"};
}

// A folder that cannot be opened gives an empty list, just as an empty one does.
std::vector<FileExplorerItem> listFileExplorerItems(const std::string& folder) {
    std::vector<FileExplorerItem> items;
    GUniquePtr<GDir> dir(g_dir_open(folder.c_str(), 0, nullptr));
    if (!dir) {
        return items;
    }
    while (const char* name = g_dir_read_name(dir.get())) {
        FileExplorerItem item;
        // The name belongs to the GDir and lasts only until the next read, so it is copied.
        item.name = name;
        item.path = folder == "/" ? "/" + item.name : folder + "/" + item.name;
        struct stat info {};
        // A link shows what it leads to; a dangling one shows as a file.
        if (stat(item.path.c_str(), &info) != 0 && lstat(item.path.c_str(), &info) != 0) {
            // Neither call could examine the entry, for instance because it was removed meanwhile.
            // Zeroed data makes it a file of size 0 instead of leaving stale values.
            info = {};
        }
        item.isFolder = S_ISDIR(info.st_mode);
        item.isEmptyFolder = item.isFolder && isFolderWithoutEntries(item.path);
        item.icon = fileExplorerIcon(item.name, item.isFolder, item.isEmptyFolder);
        // Kept in 64 bits, unlike File::getFileLength, which caps sizes at the 32-bit limit.
        item.size = static_cast<int64_t>(info.st_size);
        item.created = File::fileCreateTime(item.path);
        items.push_back(std::move(item));
    }
    // Each collation key is computed once and paired with its item's index, so sorting swaps small
    // pairs and not whole items. The keys order digits by value, which puts "file2" before
    // "file10".
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        GUniqueString key(g_utf8_collate_key_for_filename(items[i].name.c_str(), -1));
        keys.emplace_back(key ? key.get() : items[i].name, i);
    }
    // Folders come before files, and names decide within each group.
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        bool aFolder = items[a.second].isFolder;
        bool bFolder = items[b.second].isFolder;
        if (aFolder != bFolder) {
            return aFolder;
        }
        return a.first < b.first;
    });
    std::vector<FileExplorerItem> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys) {
        // Each index occurs once in keys, so no item is moved from twice.
        sorted.push_back(std::move(items[key.second]));
    }
    return sorted;
}

std::string fileExplorerSizeText(int64_t bytes) {
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    // The decimal point stays a point in any locale. 1536 bytes give "1.50 kB", and 5 bytes give
    // "0.00 kB".
    g_ascii_formatd(buffer, sizeof buffer, "%.2f", static_cast<double>(bytes) / 1024.0);
    return std::string(buffer) + " kB";
}

std::string fileExplorerDateText(std::time_t time) {
    // The day is that of the local time zone. A time GLib cannot represent gives null and so an
    // empty text.
    std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> date(
        g_date_time_new_from_unix_local(static_cast<gint64>(time)), &g_date_time_unref);
    if (!date) {
        return {};
    }
    GUniqueString text(g_date_time_format(date.get(), "%Y-%m-%d"));
    return text ? text.get() : std::string();
}

// --- FileSelector ----------------------------------------------------------------------

FileSelector::FileSelector(const std::string& root, const std::string& home,
                           const std::string& documents, const std::string& resources)
    : home_(canonicalFolder(home)), resources_(resources) {
    // A root that is missing, is not a folder or cannot be examined is replaced by the documents
    // folder.
    std::string start = root.empty() || File::fileisDirectoy(root) != 1 ? documents : root;
    start_ = canonicalFolder(start);
    enter(start_);
}

// The folder and its items change together here; setting one alone would make row numbers point at
// entries of another folder.
void FileSelector::enter(std::string folder) {
    current_ = std::move(folder);
    items_ = listFileExplorerItems(current_);
}

// Going back stops at the home folder or at the starting folder. With home "/home/me" and start
// "/media/usb", "/media/usb/a" can go back once, and "/media/usb" cannot.
bool FileSelector::canGoBack() const {
    return isStrictlyInside(current_, home_) || isStrictlyInside(current_, start_);
}

FilePickerPage FileSelector::currentPage() const {
    FilePickerPage page;
    if (current_ == home_) {
        page.header = "/";
    } else if (isStrictlyInside(current_, home_)) {
        // With home "/home/me", the folder "/home/me/Docs" is shown as "/Docs"; folders outside
        // home are shown with their full path.
        page.header = current_.substr(home_.size());
    } else {
        page.header = current_;
    }
    page.backEnabled = canGoBack();
    for (const FileExplorerItem& item : items_) {
        FilePickerRow row;
        row.name = item.name;
        row.iconPath = resources_ + "/" + item.icon.image;
        row.disclosure = item.isFolder;
        if (!item.isFolder) {
            row.sizeText = fileExplorerSizeText(item.size);
            row.dateText = fileExplorerDateText(item.created);
        }
        page.rows.push_back(std::move(row));
    }
    if (page.rows.empty()) {
        // An empty folder is shown as one blank row. Tapping it does nothing, since activateRow
        // finds no item under its number.
        page.rows.emplace_back();
    }
    return page;
}

// Yields a path only when the row is a file; a tap on a folder gives no value whether or not the
// folder is entered.
std::optional<std::string> FileSelector::activateRow(size_t row) {
    if (row >= items_.size()) {
        return std::nullopt;
    }
    const FileExplorerItem& item = items_[row];
    if (!item.isFolder) {
        return item.path;
    }
    // A folder that was emptied since it was shown is not entered either.
    if (!item.isEmptyFolder && !isFolderWithoutEntries(item.path)) {
        // Entering replaces items_, so the item reference must not be used after this call.
        enter(item.path);
    }
    return std::nullopt;
}

void FileSelector::goBack() {
    if (canGoBack()) {
        // Paths here have no trailing slash, so this climbs exactly one level.
        enter(parentFolderOf(current_));
    }
}

// --- FileExplorer ----------------------------------------------------------------------

FileExplorer::FileExplorer(const std::string& root, const std::string& home,
                           const std::string& documents, const std::string& resources)
    : selector_(root, home, documents, resources) {}

bool FileExplorer::open(FilePicker* picker, ChosenCallback chosen) {
    // The previous picker's handle is released first, even when no new picker can be shown.
    handle_.reset();
    if (picker == nullptr) {
        return false;
    }
    handle_ = picker->showPicker(selector_,
                                 [chosen = std::move(chosen)](std::optional<std::string> path) {
                                     // A picker that ends without a path does not call the
                                     // callback, so the caller hears only of a choice.
                                     if (path && chosen) {
                                         chosen(*path);
                                     }
                                 });
    return handle_ != nullptr;
}

}  // namespace tessera
