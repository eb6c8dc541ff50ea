#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

// One row of the picker as the core computed it.
struct FilePickerRow {
    // Empty for the one blank row an empty folder shows.
    std::string name;
    // Absolute path of the row's icon image; empty for none (or when the image is missing,
    // the screen shows no icon).
    std::string iconPath;
    // "12.34 kB" and "2024-05-01" for files; empty for folders and the blank row.
    std::string sizeText;
    std::string dateText;
    // Folders show a disclosure mark.
    bool disclosure = false;
};

// What the screen shows for the current folder.
struct FilePickerPage {
    // The current folder as the user reads it (relative to the application's home).
    std::string header;
    std::vector<FilePickerRow> rows;
    bool backEnabled = false;
};

// The decisions of a picker: its rows and where a tap or back leads. The screen asks it
// for the page to show and tells it what the user did.
class FilePickerModel {
  public:
    virtual ~FilePickerModel() = default;
    virtual FilePickerPage currentPage() const = 0;
    // The user tapped a row: the chosen file's path ends the picker; no value keeps it
    // open (the page may have changed, as when a folder was entered).
    virtual std::optional<std::string> activateRow(size_t row) = 0;
    // The user pressed back (only offered while the page enables it).
    virtual void goBack() = 0;
};

// A shown picker. Destroying it closes the screen without an answer.
class FilePickerHandle {
  public:
    virtual ~FilePickerHandle() = default;
};

// The chosen file's path, or no value when the user cancelled. Called at most once, and
// never after the handle is gone.
using FilePickerCallback = std::function<void(std::optional<std::string> chosenPath)>;

// A file picker screen modal to the application window, with a back and a cancel button
// and one row per entry of the current folder. The model must outlive the handle.
class FilePicker {
  public:
    virtual ~FilePicker() = default;
    virtual std::unique_ptr<FilePickerHandle> showPicker(FilePickerModel& model,
                                                         FilePickerCallback done) = 0;
};

}  // namespace tessera
