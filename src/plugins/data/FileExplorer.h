#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FilePicker.h"

namespace tessera {

// The kinds of entry the picker tells apart, each with its icon.
enum FileExplorerType : int {
    F_EXPLORER_FOLDER = 0,
    F_EXPLORER_PHOTO = 1,
    F_EXPLORER_MUSIC = 2,
    F_EXPLORER_VIDEO = 3,
    F_EXPLORER_ZIP = 4,
    F_EXPLORER_DOCUMENT = 5,
    F_EXPLORER_UNKNOWN = 6,
};

struct FileExplorerIcon {
    int type;
    // The image in the application bundle, like "img/plugin_file_folder.png".
    std::string image;
};

// The kind and icon of an entry, by the lower-cased ending of its name for files.
FileExplorerIcon fileExplorerIcon(std::string_view name, bool isFolder, bool isEmptyFolder);

// One entry of the folder the picker shows.
struct FileExplorerItem {
    std::string name;
    std::string path;
    bool isFolder = false;
    bool isEmptyFolder = false;
    FileExplorerIcon icon;
    int64_t size = 0;
    std::time_t created = 0;
};

// The entries of a folder in the order the picker shows them: folders first, then
// files, each by name as people sort file names. Unreadable folders have none.
std::vector<FileExplorerItem> listFileExplorerItems(const std::string& folder);

// "%.2f kB" of the size, with a point whatever the locale.
std::string fileExplorerSizeText(int64_t bytes);
// "yyyy-MM-dd" in local time.
std::string fileExplorerDateText(std::time_t time);

// The decisions of the file picker: which folder is shown, its rows, where a tap and
// back lead. Back goes up one level while the folder lies below the application's home
// (or below the folder the picker opened at, so a picker opened elsewhere can always
// come back); tapping a folder with entries enters it, an empty folder does nothing and
// a file is the user's choice.
class FileSelector final : public FilePickerModel {
  public:
    // root: where the picker opens (the documents folder when it is empty, missing or
    // not a folder); home: the application's home; resources: the bundle, whose img/
    // folder holds the icons.
    FileSelector(const std::string& root, const std::string& home, const std::string& documents,
                 const std::string& resources);

    const std::string& currentFolder() const { return current_; }
    const std::vector<FileExplorerItem>& items() const { return items_; }

    FilePickerPage currentPage() const override;
    std::optional<std::string> activateRow(size_t row) override;
    void goBack() override;

  private:
    void enter(std::string folder);
    bool canGoBack() const;

    std::string home_;
    std::string resources_;
    std::string start_;
    std::string current_;
    // The entries as last shown, so a tap names what the user saw.
    std::vector<FileExplorerItem> items_;
};

// The picker of one explorer call: shows the selector through the platform's picker and
// reports the chosen file. Destroying it closes the picker without an answer.
class FileExplorer {
  public:
    using ChosenCallback = std::function<void(const std::string& path)>;

    FileExplorer(const std::string& root, const std::string& home, const std::string& documents,
                 const std::string& resources);

    // False when the platform has no picker.
    bool open(FilePicker* picker, ChosenCallback chosen);

    FileSelector& selector() { return selector_; }

  private:
    FileSelector selector_;
    std::unique_ptr<FilePickerHandle> handle_;
};

}  // namespace tessera
