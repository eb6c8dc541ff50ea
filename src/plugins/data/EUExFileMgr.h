#pragma once

#include "bridge/EUExBase.h"

namespace tessera {

// The script object uexFileMgr: a page's access to files inside the application's home. The
// page names each file or folder it works with by an operation id of its own; the plug-in keeps
// one file object per id and answers every call with a callback that echoes the id. Besides
// creating, opening, writing, reading, deleting and querying files it offers a paging text
// reader that hands a long text file to a page chunk by chunk, and a file picker that lets the
// user choose a file below the documents folder.
class EUExFileMgr : public EUExBase {
  public:
    // The method table's indexes, one per script method.
    enum Method : int {
        kCreateFile = 0,
        kCreateDir = 1,
        kOpenFile = 2,
        kOpenDir = 3,
        kDeleteFileByPath = 4,
        kDeleteFileByID = 5,
        kGetFileTypeByPath = 6,
        kIsFileExistByPath = 7,
        kIsFileExistByID = 8,
        kGetFileTypeByID = 9,
        kExplorer = 10,
        kSeekFile = 11,
        kSeekBeginOfFile = 12,
        kSeekEndOfFile = 13,
        kWriteFile = 14,
        kReadFile = 15,
        kGetFileSize = 16,
        kGetFilePath = 17,
        kCloseFile = 18,
        kGetReaderOffset = 19,
        kReadPercent = 20,
        kReadNext = 21,
        kReadPre = 22,
        kGetFileRealPath = 23,
    };

    explicit EUExFileMgr(EBrowserView& view);

  protected:
    void callMethod(int index, const Arguments& args) override;
};

}  // namespace tessera
