#include "plugins/data/EUExFileMgr.h"

namespace tessera {

EUExFileMgr::EUExFileMgr(EBrowserView& view) : EUExBase(view) {
    mType = 9;
    // Each row names the arguments a method cannot run without; where a missing argument
    // has an answer of its own, the method reads it optionally and gives that answer.
    registerMethods({
        {"createFile", kCreateFile, 2},
        {"createDir", kCreateDir, 2},
        {"openFile", kOpenFile, 3},
        {"openDir", kOpenDir, 2},
        {"deleteFileByPath", kDeleteFileByPath, 1},
        {"deleteFileByID", kDeleteFileByID, 1},
        {"getFileTypeByPath", kGetFileTypeByPath, 1},
        {"isFileExistByPath", kIsFileExistByPath, 1},
        {"isFileExistByID", kIsFileExistByID, 1},
        {"getFileTypeByID", kGetFileTypeByID, 1},
        // Without a root path 1091001 is reported and the picker opens at the documents folder.
        {"explorer", kExplorer, 0},
        {"seekFile", kSeekFile, 2},
        {"seekBeginOfFile", kSeekBeginOfFile, 1},
        {"seekEndOfFile", kSeekEndOfFile, 1},
        {"writeFile", kWriteFile, 3},
        {"readFile", kReadFile, 2},
        {"getFileSize", kGetFileSize, 1},
        {"getFilePath", kGetFilePath, 1},
        {"closeFile", kCloseFile, 1},
        {"getReaderOffset", kGetReaderOffset, 1},
        {"readPercent", kReadPercent, 3},
        {"readNext", kReadNext, 2},
        {"readPre", kReadPre, 2},
        {"getFileRealPath", kGetFileRealPath, 1},
    });
}

void EUExFileMgr::callMethod(int index, const Arguments& /*args*/) {
    // The methods arrive with the features they belong to.
    switch (static_cast<Method>(index)) {
        case kCreateFile:
            break;
        case kCreateDir:
            break;
        case kOpenFile:
            break;
        case kOpenDir:
            break;
        case kDeleteFileByPath:
            break;
        case kDeleteFileByID:
            break;
        case kGetFileTypeByPath:
            break;
        case kIsFileExistByPath:
            break;
        case kIsFileExistByID:
            break;
        case kGetFileTypeByID:
            break;
        case kExplorer:
            break;
        case kSeekFile:
            break;
        case kSeekBeginOfFile:
            break;
        case kSeekEndOfFile:
            break;
        case kWriteFile:
            break;
        case kReadFile:
            break;
        case kGetFileSize:
            break;
        case kGetFilePath:
            break;
        case kCloseFile:
            break;
        case kGetReaderOffset:
            break;
        case kReadPercent:
            break;
        case kReadNext:
            break;
        case kReadPre:
            break;
        case kGetFileRealPath:
            break;
    }
}

}  // namespace tessera
