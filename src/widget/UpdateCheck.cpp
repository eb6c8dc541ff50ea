/*
 * Builds the address of an update check and keeps one parser for each check until it has been
 * answered. A later wgtUpdate call removes the answered ones, so the list can hold finished
 * parsers in the meantime, and runningChecks counts only the others.
 */
#include "widget/UpdateCheck.h"

#include <algorithm>
#include <utility>

#include "platform/Platform.h"
#include "util/Log.h"
#include "widget/ReqData.h"

namespace tessera {

std::optional<std::string> wgtUpdateAddress(const WWidget& widget) {
    if (!widget.appId || !widget.ver || !widget.updateUrl) {
        return std::nullopt;
    }
    const std::string& updateUrl = *widget.updateUrl;
    // An address that ends in "?k=1" is continued with "&appId=", one without a question mark with
    // "?appId=". Only the appId and version are encoded; the address itself is taken as it stands.
    return format(updateUrl.find('?') == std::string::npos ? "%@?appId=%@&ver=%@&platform=%d"
                                                           : "%@&appId=%@&ver=%@&platform=%d",
                  updateUrl, encodeQueryValue(*widget.appId), encodeQueryValue(*widget.ver), 0);
}

UpdateChecks::UpdateChecks() = default;

// Destroying the parsers cancels their requests and pending answers.
UpdateChecks::~UpdateChecks() = default;

void UpdateChecks::wgtUpdate(const WWidget& widget, UpdateParser::Completion done) {
    // Answered checks are let go here rather than from their own completions.
    std::erase_if(parsers_, [](const auto& parser) { return !parser->isRunning(); });
    std::optional<std::string> address = wgtUpdateAddress(widget);
    if (address) {
        NSLog("requestUrl=%@", *address);
    }
    // A missing address is passed on too, so the parser delivers the empty answer from the loop.
    // Parsers are held by pointer because their callbacks keep their address, which must not
    // change when the vector grows.
    parsers_.push_back(std::make_unique<UpdateParser>(platform().http));
    parsers_.back()->initwithReqData(address, std::move(done));
}

size_t UpdateChecks::runningChecks() const {
    return static_cast<size_t>(std::count_if(parsers_.begin(), parsers_.end(),
                                             [](const auto& p) { return p->isRunning(); }));
}

}  // namespace tessera
