#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "bridge/EUExBase.h"
#include "plugins/data/EUExXmlHttp.h"

namespace tessera {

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

    void openWithOpId(const std::string& opId, const std::string& method, const std::string& url,
                      const std::optional<std::string>& time);
    void setPostDataWithOpId(const std::string& opId, const std::string& type,
                             const std::string& name, const std::optional<std::string>& value);
    void sendWithOpId(const std::string& opId);
    void closeXmlHttpWithOpID(const std::string& opId);

    // Sends uexXmlHttpMgr.onData(id, status, text) to the page; a missing text is (null).
    void uexOnHttpMgrWithOpId(const std::string& opId, int status,
                              const std::optional<std::string>& data);

    // Operation id, as the page passed it, to its request.
    std::unordered_map<std::string, std::unique_ptr<EUExXmlHttp>> httpDict;

  private:
    EUExXmlHttp* requestFor(const std::string& opId) const;
};

}  // namespace tessera
