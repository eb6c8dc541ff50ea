#include "plugins/data/EUExFileMgr.h"

#include <utility>

#include "platform/Platform.h"
#include "plugins/data/File.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kInvalidArgument = "参数错误";
constexpr std::string_view kFileMissing = "文件不存在";

}  // namespace

EUExFileMgr::EUExFileMgr(PageChannel& page) : EUExBase(page) {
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

EUExFileMgr::~EUExFileMgr() = default;

void EUExFileMgr::callMethod(int index, const Arguments& args) {
    switch (static_cast<Method>(index)) {
        case kCreateFile:
            createFileWithOpId(args[0], args[1]);
            break;
        case kCreateDir:
            createDirWithOpId(args[0], args[1]);
            break;
        case kOpenFile:
            openFileWithOpId(args[0], args[1], args[2]);
            break;
        case kOpenDir:
            openDirWithOpId(args[0], args[1]);
            break;
        case kDeleteFileByPath:
            deleteFileByPath(args[0]);
            break;
        case kDeleteFileByID:
            deleteFileByOpId(args[0]);
            break;
        case kGetFileTypeByPath:
            getFileTypeByPath(args[0]);
            break;
        case kIsFileExistByPath:
            isFileExistByPathWithPath(args[0]);
            break;
        case kIsFileExistByID:
            isFileExistByIDWithOpId(args[0]);
            break;
        case kGetFileTypeByID:
            getFileTypeByIDWithOpId(args[0]);
            break;
        case kExplorer:
            explorerWithPath(args.optional(0));
            break;
        case kSeekFile:
            seekFileWithOpId(args[0], args[1]);
            break;
        case kSeekBeginOfFile:
            seekBeginOfFileWithOpId(args[0]);
            break;
        case kSeekEndOfFile:
            seekEndOfFileWithOpId(args[0]);
            break;
        case kWriteFile:
            writeFileWithOpId(args[0], args[1], args[2]);
            break;
        case kReadFile:
            readFileWithOpId(args[0], args[1]);
            break;
        case kGetFileSize:
            getFileSizeWithOpId(args[0]);
            break;
        case kGetFilePath:
            getFilePathWithOpId(args[0]);
            break;
        case kCloseFile:
            closeFileWithOpId(args[0]);
            break;
        case kGetReaderOffset:
            getReaderOffsetWithOpId(args[0]);
            break;
        case kReadPercent:
            readerPercentWithOpId(args[0], args[1], args[2]);
            break;
        case kReadNext:
            readerNextWithOpId(args[0], args[1]);
            break;
        case kReadPre:
            readerPreWithOpId(args[0], args[1]);
            break;
        case kGetFileRealPath:
            getFileRealPath(args[0]);
            break;
    }
}

void EUExFileMgr::clean() {
    fobjDict.clear();
}

EUExFile* EUExFileMgr::fileFor(const std::string& opId) const {
    auto found = fobjDict.find(opId);
    return found == fobjDict.end() ? nullptr : found->second.get();
}

void EUExFileMgr::openObject(const std::string& opId, const std::string& path, int type, int mode,
                             std::string_view callback) {
    int id = intValue(opId);
    if (fileFor(opId) != nullptr) {
        jsSuccessWithName(callback, id, 2, 1);
        return;
    }
    std::optional<std::string> resolved = absFilePath(path);
    auto file = std::make_unique<EUExFile>();
    if (!resolved || !file->initWithFileType(type, *resolved, mode, this)) {
        jsSuccessWithName(callback, id, 2, 1);
        return;
    }
    fobjDict[opId] = std::move(file);
    jsSuccessWithName(callback, id, 2, 0);
}

void EUExFileMgr::createFileWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_FILE, 4, "uexFileMgr.cbCreateFile");
}

void EUExFileMgr::createDirWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 4, "uexFileMgr.cbCreateDir");
}

void EUExFileMgr::openFileWithOpId(const std::string& opId, const std::string& path,
                                   const std::string& mode) {
    openObject(opId, path, F_FILE_TYPE_FILE, intValue(mode), "uexFileMgr.cbOpenFile");
}

void EUExFileMgr::openDirWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 0, "uexFileMgr.cbOpenDir");
}

void EUExFileMgr::deleteFileByPath(const std::string& path) {
    std::optional<std::string> resolved = absFilePath(path);
    bool removed = resolved && File::removeFile(*resolved);
    jsSuccessWithName("uexFileMgr.cbDeleteFileByPath", 0, 2, removed ? 0 : 1);
}

void EUExFileMgr::deleteFileByOpId(const std::string& opId) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr || !File::removeFile(file->appFilePath)) {
        jsSuccessWithName("uexFileMgr.cbDeleteFileByID", id, 2, 1);
        return;
    }
    fobjDict.erase(opId);
    jsSuccessWithName("uexFileMgr.cbDeleteFileByID", id, 2, 0);
}

void EUExFileMgr::getFileTypeByPath(const std::string& path) {
    std::optional<std::string> resolved = absFilePath(path);
    int kind = resolved ? File::fileisDirectoy(*resolved) : -1;
    if (kind < 0) {
        return;
    }
    jsSuccessWithName("uexFileMgr.cbGetFileTypeByPath", 0, 2, kind);
}

void EUExFileMgr::isFileExistByPathWithPath(const std::string& path) {
    std::optional<std::string> resolved = absFilePath(path);
    bool exists = resolved && File::fileIsExist(*resolved);
    jsSuccessWithName("uexFileMgr.cbIsFileExistByPath", 0, 2, exists ? 1 : 0);
}

// The object's own path is tested as it is: it was decoded once when the object was
// made, and a second decoding would name another file when the name holds a "%".
void EUExFileMgr::isFileExistByIDWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(0, 1090901, kInvalidArgument);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbIsFileExistById", intValue(opId), 2,
                      File::fileIsExist(file->appFilePath) ? 1 : 0);
}

void EUExFileMgr::getFileTypeByIDWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(0, 1090701, kInvalidArgument);
        return;
    }
    int kind = File::fileisDirectoy(file->appFilePath);
    if (kind < 0) {
        jsFailedWithOpId(0, 1090702, kFileMissing);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbGetFileTypeById", intValue(opId), 2, kind);
}

// The picker opens at the page's folder, or at the documents folder when the page names
// none (reported as a fault, the picker still opens), an empty one or one that does not
// exist. A new call replaces a picker that is still open.
void EUExFileMgr::explorerWithPath(const std::optional<std::string>& path) {
    const AppEnvironment& environment = AppEnvironment::current();
    std::string root;
    if (!path) {
        jsFailedWithOpId(0, 1091001, kInvalidArgument);
    } else if (!path->empty()) {
        root = absFilePath(*path).value_or(std::string());
    }
    fExplorer.reset();
    fExplorer = std::make_unique<FileExplorer>(
        root, environment.homePath(), environment.documentsPath(), environment.bundlePath());
    bool shown = fExplorer->open(platform().filePicker, [this](const std::string& chosen) {
        // A name that is not UTF-8 cannot reach a page as text.
        jsSuccessWithName("uexFileMgr.cbExplorer", 0, 0,
                          isValidUtf8(chosen) ? std::optional<std::string>(chosen) : std::nullopt);
    });
    if (!shown) {
        consoleLog("uexFileMgr.explorer: this system offers no file picker");
        fExplorer.reset();
    }
}

void EUExFileMgr::seekFileWithOpId(const std::string& opId, const std::string& pos) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091101, kInvalidArgument);
        return;
    }
    file->seekFile(intValue(pos));
}

void EUExFileMgr::seekBeginOfFileWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091201, kInvalidArgument);
        return;
    }
    file->seekBeginOfFile();
}

void EUExFileMgr::seekEndOfFileWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091301, kInvalidArgument);
        return;
    }
    file->seekEndOfFile();
}

void EUExFileMgr::writeFileWithOpId(const std::string& opId, const std::string& mode,
                                    const std::string& data) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091401, kInvalidArgument);
        return;
    }
    file->writeWithData(data, mode);
}

void EUExFileMgr::readFileWithOpId(const std::string& opId, const std::string& len) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName("uexFileMgr.cbReadFile", id, 2, 1);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbReadFile", id, 0, file->read(intValue(len)));
}

void EUExFileMgr::getFileSizeWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091601, kInvalidArgument);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbGetFileSize", intValue(opId), 2,
                      File::getFileLength(file->appFilePath));
}

void EUExFileMgr::getFilePathWithOpId(const std::string& opId) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName("uexFileMgr.cbGetFilePath", id, 2, 1);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbGetFilePath", id, 0, std::optional<std::string>(file->fileUrl));
}

void EUExFileMgr::closeFileWithOpId(const std::string& opId) {
    if (fobjDict.empty()) {
        return;
    }
    if (fobjDict.erase(opId) == 0) {
        jsFailedWithOpId(intValue(opId), 1091801, kInvalidArgument);
    }
}

void EUExFileMgr::getReaderOffsetWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(intValue(opId), 1091901, kInvalidArgument);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbGetReaderOffset", intValue(opId), 2, file->reader.OS_offset);
}

void EUExFileMgr::readerPercentWithOpId(const std::string& opId, const std::string& percent,
                                        const std::string& len) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName("uexFileMgr.cbReadPercent", id, 2, 1);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbReadPercent", id, 0,
                      file->readPercent(intValue(percent), intValue(len)));
}

void EUExFileMgr::readerNextWithOpId(const std::string& opId, const std::string& len) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName("uexFileMgr.cbReadNext", id, 2, 1);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbReadNext", id, 0,
                      file->readFilp(ReaderDirection::Next, intValue(len)));
}

void EUExFileMgr::readerPreWithOpId(const std::string& opId, const std::string& len) {
    int id = intValue(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        // Pages have always seen this answer with the data type of text.
        jsSuccessWithName("uexFileMgr.cbReadPre", id, 0, 1);
        return;
    }
    jsSuccessWithName("uexFileMgr.cbReadPre", id, 0,
                      file->readFilp(ReaderDirection::Previous, intValue(len)));
}

void EUExFileMgr::getFileRealPath(const std::string& path) {
    jsSuccessWithName("uexFileMgr.cbGetFileRealPath", 0, 0, absPath(path));
}

}  // namespace tessera
