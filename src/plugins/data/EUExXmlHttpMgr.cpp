#include "plugins/data/EUExXmlHttpMgr.h"

#include "plugins/data/File.h"
#include "util/Format.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kAlreadyOpen = "对象已存在，不能重复创建";

}  // namespace

std::optional<PostDataType> PageEnum<PostDataType>::fromInteger(int code) {
    switch (code) {
        case static_cast<int>(PostDataType::Text):
            return PostDataType::Text;
        case static_cast<int>(PostDataType::File):
            return PostDataType::File;
        default:
            return std::nullopt;
    }
}

const MethodTable EUExXmlHttpMgr::kMethods = MethodTable::of<EUExXmlHttpMgr>({
    {"open", 0, &EUExXmlHttpMgr::openWithOpId},
    {"setPostData", 1, &EUExXmlHttpMgr::setPostDataWithOpId},
    {"send", 2, &EUExXmlHttpMgr::sendWithOpId},
    {"close", 3, &EUExXmlHttpMgr::closeXmlHttpWithOpID},
});

EUExXmlHttpMgr::EUExXmlHttpMgr(PageChannel& page) : EUExBase(page, kMethods) {}

EUExXmlHttpMgr::~EUExXmlHttpMgr() = default;

void EUExXmlHttpMgr::clean() {
    httpDict.clear();
}

// Ids are compared as text, so "7" and "07" are two requests. The pointer stays owned by httpDict
// and is valid only until its entry is erased.
EUExXmlHttp* EUExXmlHttpMgr::requestFor(const std::string& opId) const {
    auto it = httpDict.find(opId);
    return it == httpDict.end() ? nullptr : it->second.get();
}

void EUExXmlHttpMgr::uexOnHttpMgrWithOpId(const std::string& opId, int status,
                                          const std::optional<std::string>& data) {
    fireEvent("uexXmlHttpMgr.onData", {OpId::fromText(opId).value(), status, data});
}

// Nothing goes on the network yet.
void EUExXmlHttpMgr::openWithOpId(const KeyedOpId& opId, const std::string& method,
                                  const std::string& url, std::optional<int> time) {
    if (requestFor(opId.key)) {
        uexOnHttpMgrWithOpId(opId.key, kStatusFailed, std::string(kAlreadyOpen));
        return;
    }
    httpDict[opId.key] =
        std::make_unique<EUExXmlHttp>(*this, opId.key, method, url, time.value_or(0));
}

// Only requests opened as "post" take post data; a code of another type never runs this.
void EUExXmlHttpMgr::setPostDataWithOpId(const KeyedOpId& opId, PostDataType type,
                                         const std::string& name, const std::string& value) {
    EUExXmlHttp* request = requestFor(opId.key);
    if (!request || !request->isPost()) {
        return;
    }
    switch (type) {
        case PostDataType::Text:
            if (name.empty()) {
                request->sendText(value);
            } else {
                // Field values come encoded once more than the command's own encoding.
                request->setField(name, percentDecodeUtf8(value).value_or(value));
            }
            return;
        case PostDataType::File: {
            std::optional<std::string> path =
                confinedFilePath(value, FileAccess::Read, "uexXmlHttpMgr.setPostData");
            if (path && File::fileIsExist(*path) && File::fileisDirectoy(*path) == 0) {
                request->setFile(name, *path);
            }
            return;
        }
    }
}

void EUExXmlHttpMgr::sendWithOpId(const KeyedOpId& opId) {
    if (EUExXmlHttp* request = requestFor(opId.key)) {
        request->send();
    }
}

// Dropping a request cancels it on its way: its page hears nothing more about it.
void EUExXmlHttpMgr::closeXmlHttpWithOpID(const KeyedOpId& opId) {
    httpDict.erase(opId.key);
}

}  // namespace tessera
