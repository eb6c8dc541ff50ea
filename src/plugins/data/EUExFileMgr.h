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

    // The script methods; ids are the page's texts, paths as the page passed them.
    void createFileWithOpId(const std::string& opId, const std::string& path);
    void createDirWithOpId(const std::string& opId, const std::string& path);
    void openFileWithOpId(const std::string& opId, const std::string& path,
                          const std::string& mode);
    void openDirWithOpId(const std::string& opId, const std::string& path);
    void deleteFileByPath(const std::string& path);
    void deleteFileByOpId(const std::string& opId);
    void getFileTypeByPath(const std::string& path);
    void isFileExistByPathWithPath(const std::string& path);
    void isFileExistByIDWithOpId(const std::string& opId);
    void getFileTypeByIDWithOpId(const std::string& opId);
    // No value when the page passed no root path.
    void explorerWithPath(const std::optional<std::string>& path);
    void seekFileWithOpId(const std::string& opId, const std::string& pos);
    void seekBeginOfFileWithOpId(const std::string& opId);
    void seekEndOfFileWithOpId(const std::string& opId);
    void writeFileWithOpId(const std::string& opId, const std::string& mode,
                           const std::string& data);
    void readFileWithOpId(const std::string& opId, const std::string& len);
    void getFileSizeWithOpId(const std::string& opId);
    void getFilePathWithOpId(const std::string& opId);
    void closeFileWithOpId(const std::string& opId);
    void getReaderOffsetWithOpId(const std::string& opId);
    void readerPercentWithOpId(const std::string& opId, const std::string& percent,
                               const std::string& len);
    void readerNextWithOpId(const std::string& opId, const std::string& len);
    void readerPreWithOpId(const std::string& opId, const std::string& len);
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
    void openObject(const std::string& opId, const std::string& path, int type, int mode,
                    std::string_view callback, std::string_view method);
};

}  // namespace tessera
