#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExXmlHttp.h"

namespace tessera {

// What setPostData adds to a request: a text (a form field, or the raw body when it has no
// name) or a file part. Other codes add nothing.
enum class PostDataType { Text = 0, File = 1 };

template <>
struct PageEnum<PostDataType> {
    static std::optional<PostDataType> fromInteger(int code);
};

// The script object uexXmlHttpMgr: HTTP requests on a page's behalf. A page opens a request
// under an operation id with a method, an address and a time-out, adds form fields and files,
// sends it once and hears the whole response body in one event, uexXmlHttpMgr.onData.
class EUExXmlHttpMgr : public EUExBase {
  public:
    // The status of onData.
    static constexpr int kStatusFinished = 1;
    static constexpr int kStatusFailed = -1;

    explicit EUExXmlHttpMgr(PageChannel& page);
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::Http};
    ~EUExXmlHttpMgr() override;

    // Drops every request; those in flight are cancelled and report nothing.
    void clean() override;

    // The time-out is in milliseconds; missing, 0 or no number is 20 s.
    void openWithOpId(const KeyedOpId& opId, const std::string& method, const std::string& url,
                      std::optional<int> time);
    void setPostDataWithOpId(const KeyedOpId& opId, PostDataType type, const std::string& name,
                             const std::string& value);
    void sendWithOpId(const KeyedOpId& opId);
    void closeXmlHttpWithOpID(const KeyedOpId& opId);

    // Sends uexXmlHttpMgr.onData(id, status, text) to the page; a missing text is (null).
    void uexOnHttpMgrWithOpId(const std::string& opId, int status,
                              const std::optional<std::string>& data);

    // Operation id, as the page passed it, to its request.
    std::unordered_map<std::string, std::unique_ptr<EUExXmlHttp>> httpDict;

  private:
    EUExXmlHttp* requestFor(const std::string& opId) const;
};

}  // namespace tessera
