#pragma once

#include <optional>
#include <string>

#include "platform/HttpClient.h"
#include "widget/ReqData.h"

namespace tessera {

class PlatformServerClient;
class WWidgetMgr;

// Registration details a widget registration keeps for the database update that follows
// its reply.
struct WgtDict {
    std::optional<std::string> tesseraId;
    std::optional<std::string> md5Code;
    std::optional<std::string> appId;
};

// The step a platform server request belongs to (`doSqlNum`).
inline constexpr int kDoSqlTesseraRegist = 0;
inline constexpr int kDoSqlWgtRegist = 1;
inline constexpr int kDoSqlWgtReport = 2;

// The named-value probe (probeNamedValue) over a file or a byte buffer, keeping the name
// and the value found; the request runners read the ids out of the platform server's
// replies with it.
//
// Made with a platform server client, the object is also a request runner: it sends one
// platform server request at a time and carries out the step its reply belongs to
// (installation registration, widget registration, start report), which may send the
// next request of the chain on the same runner. The client owns its runners and lets
// them go once their last request has ended; destroying a runner cancels its request.
class SpecConfigParser {
  public:
    SpecConfigParser() = default;
    SpecConfigParser(PlatformServerClient& client, WWidgetMgr& manager);
    SpecConfigParser(const SpecConfigParser&) = delete;
    SpecConfigParser& operator=(const SpecConfigParser&) = delete;

    // Probes the source for the name. Type 1 reads a text as a file path and a byte
    // buffer as it is; type 0 reads only a byte buffer (a server reply). Returns the
    // value found, the empty text when the source was read but holds no match, or no
    // value when the name is absent; a source that cannot be read leaves the object's
    // current result (none for a new object).
    std::optional<std::string> initwithReqData(const ReqData& source,
                                               const std::optional<std::string>& name, int type);

    // --- Request runner -------------------------------------------------------------
    // Sets the step and the name to find in the reply, and starts an asynchronous GET
    // when the address starts with "http://".
    void sendHttpReq(const std::string& address, const std::string& queryPara, int doSql);
    // The same, keeping the details for the database update of a widget registration.
    void sendHttpReq(const std::string& address, const std::string& queryPara, int doSql,
                     WgtDict details);

    // The step actions, run when a reply could be read.
    void doTesseraSql();
    void doMainWgtRegist();
    void doWgtSql();
    void wgtReport();

    // Whether a request of this runner is still on its way.
    bool isRunning() const { return request_.isActive(); }

    std::optional<std::string> parameter;
    std::optional<std::string> queryResult;
    // The reply bytes received so far.
    std::string resultData;
    std::optional<WgtDict> wgtDict;
    int doSqlNum = kDoSqlTesseraRegist;

  private:
    void didReceiveResponse(const HttpResponse& head);
    void didComplete(HttpCompletion completion);
    void didFinishLoading();
    void didFail(const std::string& description);

    PlatformServerClient* client_ = nullptr;
    WWidgetMgr* manager_ = nullptr;
    // The address of the widget registration this runner sent last, sent again when it
    // fails.
    std::string wgtRegistAddress_;
    HttpRequestHandle request_;
};

}  // namespace tessera
