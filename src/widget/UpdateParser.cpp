#include "widget/UpdateParser.h"

#include "util/Log.h"
#include "widget/XmlEventParser.h"

namespace tessera {

namespace {

class UpdateReplyReader : public XmlEventHandler {
  public:
    explicit UpdateReplyReader(UpdateDict& dictionary) : dictionary_(dictionary) {}

    void startElement(const std::string&, const XmlAttributes& attributes) override {
        for (const auto& [name, value] : attributes) {
            dictionary_[name] = value;
        }
        currentText_.clear();
    }

    void endElement(const std::string& name) override { dictionary_[name] = currentText_; }

    void characters(const std::string& text) override {
        // The indentation between elements of the replies servers write.
        if (text != "\n\t") {
            currentText_ += text;
        }
    }

  private:
    UpdateDict& dictionary_;
    std::string currentText_;
};

}  // namespace

UpdateParser::UpdateParser(HttpClient& http) : http_(http) {}

std::optional<UpdateDict> UpdateParser::initwithReqData(const std::optional<std::string>& address) {
    queryDict = UpdateDict::object();
    if (!address || !address->starts_with("http://")) {
        consoleLog("xmlData=(null)");
        return std::nullopt;
    }

    HttpRequest request;
    request.url = *address;
    request.timeout = timeout;
    request.maxBodySize = maxReplySize;
    HttpCompletion completion = http_.fetchSync(request);
    if (!completion.ok()) {
        NSLog("error=%@", completion.error->message);
        return std::nullopt;
    }
    queryDict["statusCode"] = completion.response.status;
    const std::string& body = completion.response.body;
    if (body.empty()) {
        return std::nullopt;
    }

    UpdateReplyReader reader(queryDict);
    XmlEventParser parser(reader);
    if (parser.parse(body) == XmlEventParser::Outcome::Failed) {
        consoleLog("[XMLparser failed]");
    } else {
        consoleLog("[XMLparser success]");
    }
    return queryDict;
}

}  // namespace tessera
