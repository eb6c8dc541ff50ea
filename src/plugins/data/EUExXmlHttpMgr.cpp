#include "plugins/data/EUExXmlHttpMgr.h"

#include "plugins/data/File.h"
#include "util/Format.h"
#include "util/NumberText.h"
#include "util/TextCoding.h"

namespace tessera {

namespace {

constexpr std::string_view kAlreadyOpen = "对象已存在，不能重复创建";

enum class PostDataType { Text = 0, File = 1 };

}  // namespace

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

EUExXmlHttp* EUExXmlHttpMgr::requestFor(const std::string& opId) const {
    auto it = httpDict.find(opId);
    return it == httpDict.end() ? nullptr : it->second.get();
}

void EUExXmlHttpMgr::uexOnHttpMgrWithOpId(const std::string& opId, int status,
                                          const std::optional<std::string>& data) {
    fireEvent("uexXmlHttpMgr.onData", {OpId::fromText(opId).value(), status, data});
}

// Nothing goes on the network yet; a time-out that is missing, 0 or no number is 20 s.
void EUExXmlHttpMgr::openWithOpId(const std::string& opId, const std::string& method,
                                  const std::string& url, const std::optional<std::string>& time) {
    if (requestFor(opId)) {
        uexOnHttpMgrWithOpId(opId, kStatusFailed, std::string(kAlreadyOpen));
        return;
    }
    httpDict[opId] =
        std::make_unique<EUExXmlHttp>(*this, opId, method, url, time.value_or(std::string()));
}

void EUExXmlHttpMgr::setPostDataWithOpId(const std::string& opId, const std::string& type,
                                         const std::string& name,
                                         const std::optional<std::string>& value) {
    EUExXmlHttp* request = requestFor(opId);
    if (!request || !request->isPost()) {
        return;
    }
    std::string text = value.value_or(std::string());
    switch (static_cast<PostDataType>(intValue(type))) {
        case PostDataType::Text:
            if (name.empty()) {
                request->sendText(text);
            } else {
                // Field values come encoded once more than the command's own encoding.
                request->setField(name, percentDecodeUtf8(text).value_or(text));
            }
            return;
        case PostDataType::File: {
            std::optional<std::string> path =
                confinedFilePath(text, FileAccess::Read, "uexXmlHttpMgr.setPostData");
            if (path && File::fileIsExist(*path) && File::fileisDirectoy(*path) == 0) {
                request->setFile(name, *path);
            }
            return;
        }
    }
}

void EUExXmlHttpMgr::sendWithOpId(const std::string& opId) {
    if (EUExXmlHttp* request = requestFor(opId)) {
        request->send();
    }
}

// Dropping a request cancels it on its way: its page hears nothing more about it.
void EUExXmlHttpMgr::closeXmlHttpWithOpID(const std::string& opId) {
    httpDict.erase(opId);
}

}  // namespace tessera
