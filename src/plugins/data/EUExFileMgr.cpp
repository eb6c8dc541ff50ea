#include "plugins/data/EUExFileMgr.h"

#include <utility>

#include "platform/Platform.h"
#include "plugins/data/File.h"
#include "util/AppEnvironment.h"
#include "util/Format.h"
#include "util/Log.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kCbCreateFile = "uexFileMgr.cbCreateFile";
constexpr std::string_view kCbCreateDir = "uexFileMgr.cbCreateDir";
constexpr std::string_view kCbOpenFile = "uexFileMgr.cbOpenFile";
constexpr std::string_view kCbOpenDir = "uexFileMgr.cbOpenDir";
constexpr std::string_view kCbDeleteFileByPath = "uexFileMgr.cbDeleteFileByPath";
constexpr std::string_view kCbDeleteFileByID = "uexFileMgr.cbDeleteFileByID";
constexpr std::string_view kCbGetFileTypeByPath = "uexFileMgr.cbGetFileTypeByPath";
constexpr std::string_view kCbIsFileExistByPath = "uexFileMgr.cbIsFileExistByPath";
// The id queries' callbacks end in "Id", their method names in "ID".
constexpr std::string_view kCbIsFileExistById = "uexFileMgr.cbIsFileExistById";
constexpr std::string_view kCbGetFileTypeById = "uexFileMgr.cbGetFileTypeById";
constexpr std::string_view kCbExplorer = "uexFileMgr.cbExplorer";
constexpr std::string_view kCbReadFile = "uexFileMgr.cbReadFile";
constexpr std::string_view kCbGetFileSize = "uexFileMgr.cbGetFileSize";
constexpr std::string_view kCbGetFilePath = "uexFileMgr.cbGetFilePath";
constexpr std::string_view kCbGetReaderOffset = "uexFileMgr.cbGetReaderOffset";
constexpr std::string_view kCbReadPercent = "uexFileMgr.cbReadPercent";
constexpr std::string_view kCbReadNext = "uexFileMgr.cbReadNext";
constexpr std::string_view kCbReadPre = "uexFileMgr.cbReadPre";
constexpr std::string_view kCbGetFileRealPath = "uexFileMgr.cbGetFileRealPath";

}  // namespace

const MethodTable EUExFileMgr::kMethods = MethodTable::of<EUExFileMgr>({
    {"createFile", 0, &EUExFileMgr::createFileWithOpId},
    {"createDir", 1, &EUExFileMgr::createDirWithOpId},
    {"openFile", 2, &EUExFileMgr::openFileWithOpId},
    {"openDir", 3, &EUExFileMgr::openDirWithOpId},
    {"deleteFileByPath", 4, &EUExFileMgr::deleteFileByPath},
    {"deleteFileByID", 5, &EUExFileMgr::deleteFileByOpId},
    {"getFileTypeByPath", 6, &EUExFileMgr::getFileTypeByPath},
    {"isFileExistByPath", 7, &EUExFileMgr::isFileExistByPathWithPath},
    {"isFileExistByID", 8, &EUExFileMgr::isFileExistByIDWithOpId},
    {"getFileTypeByID", 9, &EUExFileMgr::getFileTypeByIDWithOpId},
    {"explorer", 10, &EUExFileMgr::explorerWithPath},
    {"seekFile", 11, &EUExFileMgr::seekFileWithOpId},
    {"seekBeginOfFile", 12, &EUExFileMgr::seekBeginOfFileWithOpId},
    {"seekEndOfFile", 13, &EUExFileMgr::seekEndOfFileWithOpId},
    {"writeFile", 14, &EUExFileMgr::writeFileWithOpId},
    {"readFile", 15, &EUExFileMgr::readFileWithOpId},
    {"getFileSize", 16, &EUExFileMgr::getFileSizeWithOpId},
    {"getFilePath", 17, &EUExFileMgr::getFilePathWithOpId},
    {"closeFile", 18, &EUExFileMgr::closeFileWithOpId},
    {"getReaderOffset", 19, &EUExFileMgr::getReaderOffsetWithOpId},
    {"readPercent", 20, &EUExFileMgr::readerPercentWithOpId},
    {"readNext", 21, &EUExFileMgr::readerNextWithOpId},
    {"readPre", 22, &EUExFileMgr::readerPreWithOpId},
    {"getFileRealPath", 23, &EUExFileMgr::getFileRealPath},
});

EUExFileMgr::EUExFileMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExFileMgr::~EUExFileMgr() = default;

void EUExFileMgr::clean() {
    fobjDict.clear();
}

EUExFile* EUExFileMgr::fileFor(const std::string& opId) const {
    auto found = fobjDict.find(opId);
    return found == fobjDict.end() ? nullptr : found->second.get();
}

// 1. The path must be readable for the page; whether the page may also change it is
//    asked without a console line, since most objects are opened to be read.
// 2. An object that would have to create its file or folder needs a place the page may
//    write: elsewhere it fails with a console line.
void EUExFileMgr::openObject(const std::string& opId, const std::string& path, int type, int mode,
                             std::string_view callback, std::string_view method) {
    OpId id = OpId::fromText(opId);
    if (fileFor(opId) != nullptr) {
        jsSuccessWithName(callback, id, DataType::Integer, kFailed);
        return;
    }
    std::optional<std::string> real = confinedFilePath(path, FileAccess::Read, method);
    if (!real) {
        jsSuccessWithName(callback, id, DataType::Integer, kFailed);
        return;
    }
    auto file = std::make_unique<EUExFile>();
    Result<std::string> writable = FileConfinement::current().confine(*real, FileAccess::ReadWrite);
    file->writable = writable.ok();
    bool mayCreate = type == F_FILE_TYPE_DIR || (mode >= 2 && mode <= 6);
    if (!file->writable && mayCreate && !File::fileIsExist(*real)) {
        consoleLog(format("%@: %@", method, writable.error()));
    }
    if (!file->initWithFileType(type, *real, mode, this)) {
        jsSuccessWithName(callback, id, DataType::Integer, kFailed);
        return;
    }
    fobjDict[opId] = std::move(file);
    jsSuccessWithName(callback, id, DataType::Integer, kSucceeded);
}

void EUExFileMgr::createFileWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_FILE, 4, kCbCreateFile, "uexFileMgr.createFile");
}

void EUExFileMgr::createDirWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 4, kCbCreateDir, "uexFileMgr.createDir");
}

void EUExFileMgr::openFileWithOpId(const std::string& opId, const std::string& path,
                                   const std::string& mode) {
    openObject(opId, path, F_FILE_TYPE_FILE, intValue(mode), kCbOpenFile, "uexFileMgr.openFile");
}

void EUExFileMgr::openDirWithOpId(const std::string& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 0, kCbOpenDir, "uexFileMgr.openDir");
}

void EUExFileMgr::deleteFileByPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::ReadWrite, "uexFileMgr.deleteFileByPath");
    bool removed = real && File::removeFile(*real);
    jsSuccessWithName(kCbDeleteFileByPath, kNoOpId, DataType::Integer,
                      removed ? kSucceeded : kFailed);
}

void EUExFileMgr::deleteFileByOpId(const std::string& opId) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file != nullptr && !file->writable) {
        consoleLog("uexFileMgr.deleteFileByID: pages may only read there");
    }
    if (file == nullptr || !file->writable || !File::removeFile(file->appFilePath)) {
        jsSuccessWithName(kCbDeleteFileByID, id, DataType::Integer, kFailed);
        return;
    }
    fobjDict.erase(opId);
    jsSuccessWithName(kCbDeleteFileByID, id, DataType::Integer, kSucceeded);
}

void EUExFileMgr::getFileTypeByPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::Read, "uexFileMgr.getFileTypeByPath");
    int kind = real ? File::fileisDirectoy(*real) : -1;
    if (kind < 0) {
        return;
    }
    jsSuccessWithName(kCbGetFileTypeByPath, kNoOpId, DataType::Integer, kind);
}

void EUExFileMgr::isFileExistByPathWithPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::Read, "uexFileMgr.isFileExistByPath");
    bool exists = real && File::fileIsExist(*real);
    jsSuccessWithName(kCbIsFileExistByPath, kNoOpId, DataType::Integer, exists ? 1 : 0);
}

// The object's own path is tested as it is: it was decoded once when the object was
// made, and a second decoding would name another file when the name holds a "%".
void EUExFileMgr::isFileExistByIDWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(kNoOpId, Fault(1090901));
        return;
    }
    jsSuccessWithName(kCbIsFileExistById, OpId::fromText(opId), DataType::Integer,
                      File::fileIsExist(file->appFilePath) ? 1 : 0);
}

void EUExFileMgr::getFileTypeByIDWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(kNoOpId, Fault(1090701));
        return;
    }
    int kind = File::fileisDirectoy(file->appFilePath);
    if (kind < 0) {
        jsFailedWithOpId(kNoOpId, Fault(1090702));
        return;
    }
    jsSuccessWithName(kCbGetFileTypeById, OpId::fromText(opId), DataType::Integer, kind);
}

// The picker opens at the page's folder, or at the documents folder when the page names
// none (reported as a fault, the picker still opens), an empty one, one that does not
// exist or one the page may not read. A new call replaces a picker that is still open.
// The file the user chooses becomes readable for the pages of this run.
void EUExFileMgr::explorerWithPath(const std::optional<std::string>& path) {
    const AppEnvironment& environment = AppEnvironment::current();
    std::string root;
    if (!path) {
        jsFailedWithOpId(kNoOpId, Fault(1091001));
    } else if (!path->empty()) {
        root = confinedFilePath(*path, FileAccess::Read, "uexFileMgr.explorer")
                   .value_or(std::string());
    }
    fExplorer.reset();
    fExplorer = std::make_unique<FileExplorer>(
        root, environment.homePath(), environment.documentsPath(), environment.bundlePath());
    bool shown = fExplorer->open(platform().filePicker, [this](const std::string& chosen) {
        FileConfinement::current().addChosenFile(chosen);
        // A name that is not UTF-8 cannot reach a page as text.
        jsSuccessWithName(kCbExplorer, kNoOpId, DataType::Text,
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
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091101));
        return;
    }
    file->seekFile(intValue(pos));
}

void EUExFileMgr::seekBeginOfFileWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091201));
        return;
    }
    file->seekBeginOfFile();
}

void EUExFileMgr::seekEndOfFileWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091301));
        return;
    }
    file->seekEndOfFile();
}

void EUExFileMgr::writeFileWithOpId(const std::string& opId, const std::string& mode,
                                    const std::string& data) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091401));
        return;
    }
    if (!file->writable) {
        consoleLog("uexFileMgr.writeFile: pages may only read there");
        return;
    }
    file->writeWithData(data, mode);
}

void EUExFileMgr::readFileWithOpId(const std::string& opId, const std::string& len) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadFile, id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadFile, id, DataType::Text, file->read(intValue(len)));
}

void EUExFileMgr::getFileSizeWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091601));
        return;
    }
    jsSuccessWithName(kCbGetFileSize, OpId::fromText(opId), DataType::Integer,
                      File::getFileLength(file->appFilePath));
}

void EUExFileMgr::getFilePathWithOpId(const std::string& opId) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName(kCbGetFilePath, id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbGetFilePath, id, DataType::Text,
                      std::optional<std::string>(file->fileUrl));
}

void EUExFileMgr::closeFileWithOpId(const std::string& opId) {
    if (fobjDict.empty()) {
        return;
    }
    if (fobjDict.erase(opId) == 0) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091801));
    }
}

void EUExFileMgr::getReaderOffsetWithOpId(const std::string& opId) {
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsFailedWithOpId(OpId::fromText(opId), Fault(1091901));
        return;
    }
    jsSuccessWithName(kCbGetReaderOffset, OpId::fromText(opId), DataType::Integer,
                      file->reader.OS_offset);
}

void EUExFileMgr::readerPercentWithOpId(const std::string& opId, const std::string& percent,
                                        const std::string& len) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadPercent, id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadPercent, id, DataType::Text,
                      file->readPercent(intValue(percent), intValue(len)));
}

void EUExFileMgr::readerNextWithOpId(const std::string& opId, const std::string& len) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadNext, id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadNext, id, DataType::Text,
                      file->readFilp(ReaderDirection::Next, intValue(len)));
}

void EUExFileMgr::readerPreWithOpId(const std::string& opId, const std::string& len) {
    OpId id = OpId::fromText(opId);
    EUExFile* file = fileFor(opId);
    if (file == nullptr) {
        // Pages have always seen this answer with the data type of text.
        jsSuccessWithName(kCbReadPre, id, DataType::Text, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadPre, id, DataType::Text,
                      file->readFilp(ReaderDirection::Previous, intValue(len)));
}

void EUExFileMgr::getFileRealPath(const std::string& path) {
    jsSuccessWithName(kCbGetFileRealPath, kNoOpId, DataType::Text, absPath(path));
}

}  // namespace tessera
