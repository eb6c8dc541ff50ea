#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExFile.h"
#include "plugins/data/FileExplorer.h"

namespace tessera {

// The script object uexFileMgr: a page's access to files inside the application's home. The
// page names each file or folder it works with by an operation id of its own; the plug-in keeps
// one file object per id and answers every call with a callback that echoes the id. Besides
// creating, opening, writing, reading, deleting and querying files it offers a paging text
// reader that hands a long text file to a page chunk by chunk, and a file picker that lets the
// user choose a file below the documents folder.
class EUExFileMgr : public EUExBase {
  public:
    explicit EUExFileMgr(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::FilePicker};
    ~EUExFileMgr() override;

    // Drops every file object the page opened.
    void clean() override;

    // The script methods. Every argument is required except the picker's root: a command
    // short of one runs nothing. Paths are as the page passed them.
    void createFileWithOpId(const KeyedOpId& opId, const std::string& path);
    void createDirWithOpId(const KeyedOpId& opId, const std::string& path);
    // The mode is the page's code; codes that open nothing answer 1.
    void openFileWithOpId(const KeyedOpId& opId, const std::string& path, int mode);
    void openDirWithOpId(const KeyedOpId& opId, const std::string& path);
    void deleteFileByPath(const std::string& path);
    void deleteFileByOpId(const KeyedOpId& opId);
    void getFileTypeByPath(const std::string& path);
    void isFileExistByPathWithPath(const std::string& path);
    void isFileExistByIDWithOpId(const KeyedOpId& opId);
    void getFileTypeByIDWithOpId(const KeyedOpId& opId);
    // No value when the page passed no root path.
    void explorerWithPath(const std::optional<std::string>& path);
    void seekFileWithOpId(const KeyedOpId& opId, int pos);
    void seekBeginOfFileWithOpId(const KeyedOpId& opId);
    void seekEndOfFileWithOpId(const KeyedOpId& opId);
    // The mode is compared as text: "1", with spaces and tabs around it, appends.
    void writeFileWithOpId(const KeyedOpId& opId, const std::string& mode, const std::string& data);
    void readFileWithOpId(const KeyedOpId& opId, int len);
    void getFileSizeWithOpId(const KeyedOpId& opId);
    void getFilePathWithOpId(const KeyedOpId& opId);
    void closeFileWithOpId(const KeyedOpId& opId);
    void getReaderOffsetWithOpId(const KeyedOpId& opId);
    void readerPercentWithOpId(const KeyedOpId& opId, int percent, int len);
    void readerNextWithOpId(const KeyedOpId& opId, int len);
    void readerPreWithOpId(const KeyedOpId& opId, int len);
    void getFileRealPath(const std::string& path);

    // Operation id, exactly as the page passed it, to its file object. Callbacks carry
    // the id's integer value, so "7" and "07" are two objects that both answer as 7.
    std::unordered_map<std::string, std::unique_ptr<EUExFile>> fobjDict;
    // The picker of the last explorer call.
    std::unique_ptr<FileExplorer> fExplorer;

  private:
    EUExFile* fileFor(const std::string& opId) const;
    // Builds and registers a file object; answers the callback with kSucceeded or kFailed.
    // The method is the script name the console names when the path is refused.
    void openObject(const KeyedOpId& opId, const std::string& path, int type, int mode,
                    std::string_view callback, std::string_view method);
};

}  // namespace tessera
