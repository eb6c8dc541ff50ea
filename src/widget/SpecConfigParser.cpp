#include "widget/SpecConfigParser.h"

#include "util/Log.h"
#include "util/TextCoding.h"
#include "widget/NamedValueProbe.h"
#include "widget/PlatformServerClient.h"
#include "widget/WWidgetMgr.h"
#include "widget/WidgetStore.h"

namespace tessera {

std::optional<std::string> SpecConfigParser::initwithReqData(const ReqData& source,
                                                             const std::optional<std::string>& name,
                                                             int type) {
    // Without a name nothing changes: parameter and queryResult keep what an earlier probe left
    // there.
    if (!name) {
        return std::nullopt;
    }
    parameter = name;

    // A byte buffer is used whatever the type is. A text is opened as a file only for type 1, so a
    // text with type 0 leaves bytes unset and the earlier result is returned.
    std::optional<std::string> bytes;
    if (const ReqBytes* buffer = std::get_if<ReqBytes>(&source)) {
        bytes = buffer->bytes;
    } else if (type == 1) {
        bytes = readWholeFile(std::get<std::string>(source));
    }
    if (!bytes) {
        return queryResult;
    }

    queryResult = probeNamedValue(*bytes, *name);
    return queryResult;
}

// --- Request runner -----------------------------------------------------------------

SpecConfigParser::SpecConfigParser(PlatformServerClient& client, WWidgetMgr& manager)
    : client_(&client), manager_(&manager) {}

// The details are stored before the request starts, and the shorter overload leaves them alone, so
// a registration sent again by didFail still has them when doWgtSql runs.
void SpecConfigParser::sendHttpReq(const std::string& address, const std::string& queryPara,
                                   int doSql, WgtDict details) {
    wgtDict = std::move(details);
    sendHttpReq(address, queryPara, doSql);
}

void SpecConfigParser::sendHttpReq(const std::string& address, const std::string& queryPara,
                                   int doSql) {
    doSqlNum = doSql;
    parameter = queryPara;
    if (!client_) {
        return;
    }
    if (!address.starts_with("http://")) {
        developerLog("the platform server address is not an http:// address; no request is sent");
        return;
    }
    if (doSql == kDoSqlWgtRegist) {
        wgtRegistAddress_ = address;
    }
    resultData.clear();

    HttpRequest request;
    request.url = address;
    request.timeout = client_->options().timeout;
    request.maxBodySize = client_->options().maxReplySize;
    HttpCallbacks callbacks;
    callbacks.onResponse = [this](const HttpResponse& head) { didReceiveResponse(head); };
    callbacks.onData = [this](std::string_view bytes) { resultData.append(bytes); };
    callbacks.onComplete = [this](HttpCompletion completion) {
        didComplete(std::move(completion));
    };
    // Replacing the handle of a request that has just completed (a step that sends the
    // next request from its completion) is safe: a finished request reports nothing more.
    request_ = client_->http().start(std::move(request), std::move(callbacks));
}

void SpecConfigParser::didReceiveResponse(const HttpResponse& head) {
    if (doSqlNum == kDoSqlWgtReport) {
        DevNSLog("report status=%d", head.status);
    }
}

void SpecConfigParser::didComplete(HttpCompletion completion) {
    if (!completion.ok()) {
        didFail(completion.error->message);
    } else if (int status = completion.response.status; status < 200 || status > 299) {
        // An error page from the server is no answer: reading an id out of it would
        // store an empty id for good, so it counts as a failed request.
        didFail(format("the platform server answered with HTTP status %d", status));
    } else {
        didFinishLoading();
    }
    // Checked only after the step, because the step may have started the next request on this
    // runner. The client may let the runner go in runnerEnded, so no member is touched after that
    // call.
    if (!isRunning()) {
        client_->runnerEnded();
    }
}

void SpecConfigParser::didFinishLoading() {
    if (!isValidUtf8(resultData)) {
        consoleLog("the platform server's reply is not UTF-8 text; it is dropped");
        resultData.clear();
        return;
    }
    DevNSLog("results=%@", resultData);
    std::string reply = std::move(resultData);
    (void)initwithReqData(ReqBytes{std::move(reply)}, parameter, 0);
    resultData.clear();
    client_->connNum = 0;
    switch (doSqlNum) {
        case kDoSqlTesseraRegist:
            doTesseraSql();
            break;
        case kDoSqlWgtRegist:
            doWgtSql();
            break;
        case kDoSqlWgtReport:
            developerLog("widgetReport success");
            break;
        default:
            break;
    }
}

void SpecConfigParser::didFail(const std::string& description) {
    NSLog("error=%@", description);
    resultData.clear();
    switch (doSqlNum) {
        case kDoSqlTesseraRegist:
            if (client_->connNum <= 2) {
                client_->connNum += 1;
                DevNSLog("connNum=%d", client_->connNum);
                client_->tesseraRegist(*manager_);
            }
            break;
        case kDoSqlWgtRegist:
            // The registration that failed is sent again, so each widget is retried with
            // its own details.
            if (client_->connNum <= 2 && !wgtRegistAddress_.empty()) {
                client_->connNum += 1;
                sendHttpReq(wgtRegistAddress_, "widgetId", kDoSqlWgtRegist);
            }
            break;
        default:
            break;
    }
}

void SpecConfigParser::doTesseraSql() {
    if (queryResult) {
        manager_->store().storeTesseraId(*queryResult);
    }
    doMainWgtRegist();
}

void SpecConfigParser::doMainWgtRegist() {
    std::optional<WidgetList> rows = manager_->store().rowsOfKind(F_WWIDGET_MAINWIDGET);
    if (!rows || rows->empty() || !queryResult) {
        return;
    }
    WWidget& mainWidget = *rows->front();
    // The new id is put on the record before canRegister and sendWgtRegist see it. A main widget
    // that has a widgetId already is not registered again, which ends the chain here.
    mainWidget.tesseraId = queryResult;
    if (!mainWidget.widgetId && PlatformServerClient::canRegister(mainWidget)) {
        (void)client_->sendWgtRegist(*this, *manager_, mainWidget);
    }
}

void SpecConfigParser::doWgtSql() {
    if (wgtDict && queryResult) {
        DevNSLog("queryResult=%@", *queryResult);
        if (wgtDict->appId) {
            manager_->store().setRegistration(*wgtDict->appId, queryResult, wgtDict->tesseraId,
                                              wgtDict->md5Code);
        }
    }
    wgtReport();
}

void SpecConfigParser::wgtReport() {
    doSqlNum = kDoSqlWgtReport;
    if (!queryResult) {
        return;
    }
    // The address is built from queryResult before the request starts, so the report's own reply
    // may replace that value without harm to the request.
    sendHttpReq(PlatformServerClient::wgtReportAddress(*manager_, *queryResult),
                parameter.value_or("widgetId"), kDoSqlWgtReport);
}

}  // namespace tessera
