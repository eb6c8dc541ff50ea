#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plugins/data/PagingReader.h"
#include "util/RegularFile.h"

namespace tessera {

class EUExFileMgr;

// The kinds of item a file object stands for.
enum EUExFileType : int { F_FILE_TYPE_FILE = 0, F_FILE_TYPE_DIR = 1 };

// One file or folder a page works with under an operation id. Every operation opens a
// handle of its own; the paging reader keeps its position between calls.
class EUExFile {
  public:
    // initWithFileType:path:mode:euexObj: the object may be registered only when this
    // succeeds. Files are opened by mode: 1 and 8 need the file to exist; 2 to 6 create
    // it (and its missing parent folders) when missing, 2 only inside the documents
    // folder; every other mode fails. A folder is created when missing, whatever the mode.
    // Nothing is created unless the object is writable. The path is a confined real path.
    bool initWithFileType(int type, const std::string& path, int mode, EUExFileMgr* owner);

    // Replaces the contents with the text's UTF-8 bytes, or appends them when the mode
    // (trimmed of spaces and tabs) is "1". A file that cannot be opened for writing (or
    // an object that only reads) is left alone.
    void writeWithData(const std::string& data, const std::string& mode);
    // The first len bytes (all of them for -1, any other negative length, or a length at
    // or above the size) as callback text; no value when the file cannot be read or its
    // bytes are not UTF-8. Never more than the size the file had when it was opened.
    std::optional<std::string> read(int len);

    void seekFile(int64_t position);
    void seekBeginOfFile() { seekFile(0); }
    void seekEndOfFile();

    // The paging reader: previous, next or percent chunk as page text.
    std::optional<std::string> readFilp(ReaderDirection direction, int len);
    std::optional<std::string> readPercent(int percent, int len);

    EUExFileMgr* euexObj = nullptr;
    int fileType = F_FILE_TYPE_FILE;
    std::string appFilePath;
    // Whether the page may change the item (create, write, delete): false for one that
    // lies where pages may only read, such as the bundle.
    bool writable = false;
    // The tail of the path after "Documents" (or ".app"), as getFilePath answers it.
    std::string fileUrl;
    // The handle of the latest seek.
    UniqueFd fileHandle;
    ReaderState reader;
};

// The path as pages see it: the tail after the first "Documents" when the path holds
// that word, else the tail after the first ".app", else the whole path.
std::string fileUrlOf(const std::string& path);

}  // namespace tessera
