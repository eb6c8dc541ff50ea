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

// Dropping the objects also ends their seek handles and paging positions, so a page has to open
// its items again under new or the same ids.
void EUExFileMgr::clean() {
    fobjDict.clear();
}

// The object stays owned by fobjDict: the pointer is valid only until its id is erased or the
// dictionary is cleared. An unknown id gives null, which each caller has to test.
EUExFile* EUExFileMgr::fileFor(const std::string& opId) const {
    auto found = fobjDict.find(opId);
    return found == fobjDict.end() ? nullptr : found->second.get();
}

// 1. The path must be readable for the page; whether the page may also change it is
//    asked without a console line, since most objects are opened to be read.
// 2. An object that would have to create its file or folder needs a place the page may
//    write: elsewhere it fails with a console line.
void EUExFileMgr::openObject(const KeyedOpId& opId, const std::string& path, int type, int mode,
                             std::string_view callback, std::string_view method) {
    if (fileFor(opId.key) != nullptr) {
        jsSuccessWithName(callback, opId.id, DataType::Integer, kFailed);
        return;
    }
    std::optional<std::string> real = confinedFilePath(path, FileAccess::Read, method);
    if (!real) {
        jsSuccessWithName(callback, opId.id, DataType::Integer, kFailed);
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
        jsSuccessWithName(callback, opId.id, DataType::Integer, kFailed);
        return;
    }
    fobjDict[opId.key] = std::move(file);
    jsSuccessWithName(callback, opId.id, DataType::Integer, kSucceeded);
}

void EUExFileMgr::createFileWithOpId(const KeyedOpId& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_FILE, 4, kCbCreateFile, "uexFileMgr.createFile");
}

void EUExFileMgr::createDirWithOpId(const KeyedOpId& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 4, kCbCreateDir, "uexFileMgr.createDir");
}

void EUExFileMgr::openFileWithOpId(const KeyedOpId& opId, const std::string& path, int mode) {
    openObject(opId, path, F_FILE_TYPE_FILE, mode, kCbOpenFile, "uexFileMgr.openFile");
}

void EUExFileMgr::openDirWithOpId(const KeyedOpId& opId, const std::string& path) {
    openObject(opId, path, F_FILE_TYPE_DIR, 0, kCbOpenDir, "uexFileMgr.openDir");
}

// A refused path and a failed removal give the page the same answer. Objects opened on the path
// stay registered, and their later calls meet a missing file.
void EUExFileMgr::deleteFileByPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::ReadWrite, "uexFileMgr.deleteFileByPath");
    bool removed = real && File::removeFile(*real);
    jsSuccessWithName(kCbDeleteFileByPath, kNoOpId, DataType::Integer,
                      removed ? kSucceeded : kFailed);
}

void EUExFileMgr::deleteFileByOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file != nullptr && !file->writable) {
        consoleLog("uexFileMgr.deleteFileByID: pages may only read there");
    }
    if (file == nullptr || !file->writable || !File::removeFile(file->appFilePath)) {
        jsSuccessWithName(kCbDeleteFileByID, opId.id, DataType::Integer, kFailed);
        return;
    }
    fobjDict.erase(opId.key);
    jsSuccessWithName(kCbDeleteFileByID, opId.id, DataType::Integer, kSucceeded);
}

void EUExFileMgr::getFileTypeByPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::Read, "uexFileMgr.getFileTypeByPath");
    // A refused path is given -1 so that it ends like any other negative kind: the page gets no
    // callback at all, whereas getFileTypeByID reports a fault.
    int kind = real ? File::fileisDirectoy(*real) : -1;
    if (kind < 0) {
        return;
    }
    jsSuccessWithName(kCbGetFileTypeByPath, kNoOpId, DataType::Integer, kind);
}

void EUExFileMgr::isFileExistByPathWithPath(const std::string& path) {
    std::optional<std::string> real =
        confinedFilePath(path, FileAccess::Read, "uexFileMgr.isFileExistByPath");
    // A path the page may not read is answered like a missing one, with 0.
    bool exists = real && File::fileIsExist(*real);
    jsSuccessWithName(kCbIsFileExistByPath, kNoOpId, DataType::Integer, exists ? 1 : 0);
}

// The object's own path is tested as it is: it was decoded once when the object was
// made, and a second decoding would name another file when the name holds a "%".
void EUExFileMgr::isFileExistByIDWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(kNoOpId, Fault(1090901));
        return;
    }
    jsSuccessWithName(kCbIsFileExistById, opId.id, DataType::Integer,
                      File::fileIsExist(file->appFilePath) ? 1 : 0);
}

void EUExFileMgr::getFileTypeByIDWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(kNoOpId, Fault(1090701));
        return;
    }
    int kind = File::fileisDirectoy(file->appFilePath);
    if (kind < 0) {
        jsFailedWithOpId(kNoOpId, Fault(1090702));
        return;
    }
    jsSuccessWithName(kCbGetFileTypeById, opId.id, DataType::Integer, kind);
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

void EUExFileMgr::seekFileWithOpId(const KeyedOpId& opId, int pos) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091101));
        return;
    }
    file->seekFile(pos);
}

void EUExFileMgr::seekBeginOfFileWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091201));
        return;
    }
    file->seekBeginOfFile();
}

void EUExFileMgr::seekEndOfFileWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091301));
        return;
    }
    file->seekEndOfFile();
}

void EUExFileMgr::writeFileWithOpId(const KeyedOpId& opId, const std::string& mode,
                                    const std::string& data) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091401));
        return;
    }
    if (!file->writable) {
        consoleLog("uexFileMgr.writeFile: pages may only read there");
        return;
    }
    file->writeWithData(data, mode);
}

void EUExFileMgr::readFileWithOpId(const KeyedOpId& opId, int len) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadFile, opId.id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadFile, opId.id, DataType::Text, file->read(len));
}

void EUExFileMgr::getFileSizeWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091601));
        return;
    }
    jsSuccessWithName(kCbGetFileSize, opId.id, DataType::Integer,
                      File::getFileLength(file->appFilePath));
}

void EUExFileMgr::getFilePathWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsSuccessWithName(kCbGetFilePath, opId.id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbGetFilePath, opId.id, DataType::Text,
                      std::optional<std::string>(file->fileUrl));
}

void EUExFileMgr::closeFileWithOpId(const KeyedOpId& opId) {
    if (fobjDict.empty()) {
        return;
    }
    if (fobjDict.erase(opId.key) == 0) {
        jsFailedWithOpId(opId.id, Fault(1091801));
    }
}

void EUExFileMgr::getReaderOffsetWithOpId(const KeyedOpId& opId) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsFailedWithOpId(opId.id, Fault(1091901));
        return;
    }
    jsSuccessWithName(kCbGetReaderOffset, opId.id, DataType::Integer, file->reader.OS_offset);
}

void EUExFileMgr::readerPercentWithOpId(const KeyedOpId& opId, int percent, int len) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadPercent, opId.id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadPercent, opId.id, DataType::Text, file->readPercent(percent, len));
}

void EUExFileMgr::readerNextWithOpId(const KeyedOpId& opId, int len) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        jsSuccessWithName(kCbReadNext, opId.id, DataType::Integer, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadNext, opId.id, DataType::Text,
                      file->readFilp(ReaderDirection::Next, len));
}

void EUExFileMgr::readerPreWithOpId(const KeyedOpId& opId, int len) {
    EUExFile* file = fileFor(opId.key);
    if (file == nullptr) {
        // Pages have always seen this answer with the data type of text.
        jsSuccessWithName(kCbReadPre, opId.id, DataType::Text, kFailed);
        return;
    }
    jsSuccessWithName(kCbReadPre, opId.id, DataType::Text,
                      file->readFilp(ReaderDirection::Previous, len));
}

// Works from the path alone: no object is looked up or registered, and the answer goes out under
// kNoOpId.
void EUExFileMgr::getFileRealPath(const std::string& path) {
    jsSuccessWithName(kCbGetFileRealPath, kNoOpId, DataType::Text, absPath(path));
}

}  // namespace tessera
