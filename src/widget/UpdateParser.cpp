#include "widget/UpdateParser.h"

#include <utility>

#include "util/Log.h"
#include "widget/XmlEventParser.h"

namespace tessera {

namespace {

// Flattens the XML events into one dictionary without nesting, so an attribute and an element of
// the same name share one entry and the later one wins.
class UpdateReplyReader : public XmlEventHandler {
  public:
    explicit UpdateReplyReader(UpdateDict& dictionary) : dictionary_(dictionary) {}

    void startElement(const std::string&, const XmlAttributes& attributes) override {
        for (const auto& [name, value] : attributes) {
            dictionary_[name] = value;
        }
        // Text is gathered from the most recent start tag on; an element "version" holding 1.2 is
        // stored at its end as "version" with the text "1.2".
        currentText_.clear();
    }

    void endElement(const std::string& name) override { dictionary_[name] = currentText_; }

    void characters(const std::string& text) override {
        // The indentation between elements of the replies servers write.
        if (text != "\n\t") {
            // Appending joins text that arrives in several calls.
            currentText_ += text;
        }
    }

  private:
    UpdateDict& dictionary_;
    std::string currentText_;
};

}  // namespace

void readUpdateReply(std::string_view body, UpdateDict& dictionary) {
    UpdateReplyReader reader(dictionary);
    XmlEventParser parser(reader);
    if (parser.parse(body) == XmlEventParser::Outcome::Failed) {
        consoleLog("[XMLparser failed]");
    } else {
        developerLog("[XMLparser success]");
    }
}

UpdateParser::UpdateParser(HttpClient* http) : http_(http) {}

// The request handle and the pending answer go with their members: nothing is reported
// afterwards.
UpdateParser::~UpdateParser() = default;

void UpdateParser::initwithReqData(const std::optional<std::string>& address, Completion done) {
    // Starting from a new object keeps entries of an earlier check out of this reply.
    queryDict = UpdateDict::object();
    done_ = std::move(done);
    if (!address || !address->starts_with("http://")) {
        consoleLog("xmlData=(null)");
        answerSoon();
        return;
    }
    if (!http_) {
        consoleLog("no HTTP client is installed; the update check is skipped");
        answerSoon();
        return;
    }
    HttpRequest request;
    request.url = *address;
    request.timeout = timeout;
    request.maxBodySize = maxReplySize;
    HttpCallbacks callbacks;
    callbacks.onComplete = [this](HttpCompletion completion) {
        didComplete(std::move(completion));
    };
    request_ = http_->start(std::move(request), std::move(callbacks));
}

void UpdateParser::answerSoon() {
    // The answer may destroy the parser, and the source with it.
    noReply_ = OwnedSource::idle([this] { answer(std::nullopt); });
}

void UpdateParser::didComplete(HttpCompletion completion) {
    if (!completion.ok()) {
        NSLog("error=%@", completion.error->message);
        answer(std::nullopt);
        return;
    }
    // The HTTP status is recorded, not judged: a 404 with a body is still read and handed over,
    // and the receiver has to look at "statusCode".
    queryDict["statusCode"] = completion.response.status;
    const std::string& body = completion.response.body;
    if (body.empty()) {
        answer(std::nullopt);
        return;
    }
    readUpdateReply(body, queryDict);
    answer(queryDict);
}

void UpdateParser::answer(std::optional<UpdateDict> reply) {
    // The completion is moved to a local first, so it survives if it destroys this parser, and
    // isRunning is already false while it runs. Clearing done_ is needed because a moved-from
    // std::function has an unspecified state.
    Completion done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(std::move(reply));
    }
}

}  // namespace tessera
