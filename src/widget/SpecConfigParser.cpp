#include "widget/SpecConfigParser.h"

#include "util/Log.h"
#include "widget/XmlEventParser.h"

namespace tessera {

namespace {

class Probe : public XmlEventHandler {
  public:
    Probe(const std::string& name, std::string& result) : name_(name), result_(result) {}
    XmlEventParser* parser = nullptr;

    void startElement(const std::string&, const XmlAttributes& attributes) override {
        currentText_.clear();
        for (const auto& [key, value] : attributes) {
            if (key == name_) {
                result_ = value;
                parser->stop();
                return;
            }
        }
    }

    void endElement(const std::string& name) override {
        if (name == name_) {
            result_ = currentText_;
            parser->stop();
        }
    }

    void characters(const std::string& text) override {
        if (text != "\n\t") {
            currentText_ += text;
        }
    }

  private:
    const std::string& name_;
    std::string& result_;
    std::string currentText_;
};

}  // namespace

std::optional<std::string> SpecConfigParser::initwithReqData(const ReqData& source,
                                                             const std::optional<std::string>& name,
                                                             int type) {
    if (!name) {
        return std::nullopt;
    }
    parameter = name;

    std::optional<std::string> bytes;
    if (const ReqBytes* buffer = std::get_if<ReqBytes>(&source)) {
        bytes = buffer->bytes;
    } else if (type == 1) {
        bytes = readWholeFile(std::get<std::string>(source));
    }
    if (!bytes) {
        return queryResult;
    }

    std::string result;
    Probe probe(*name, result);
    XmlEventParser parser(probe);
    probe.parser = &parser;
    if (parser.parse(*bytes) == XmlEventParser::Outcome::Failed) {
        consoleLog("[XMLparser failed]");
    } else {
        consoleLog("[XMLparser success]");
    }
    queryResult = result;
    return queryResult;
}

}  // namespace tessera
