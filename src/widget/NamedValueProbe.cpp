#include "widget/NamedValueProbe.h"

#include "util/Log.h"
#include "widget/ReqData.h"
#include "widget/XmlEventParser.h"

namespace tessera {

namespace {

class Probe : public XmlEventHandler {
  public:
    Probe(const std::string& name, std::string& result) : name_(name), result_(result) {}
    XmlEventParser* parser = nullptr;

    void startElement(const std::string&, const XmlAttributes& attributes) override {
        // Every start tag drops the text gathered so far, so a value is the text since the last
        // start tag, the element's own or a child's: "<version>1<b/>2</version>" gives "2".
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

std::string probeNamedValue(std::string_view xml, const std::string& name) {
    std::string result;
    Probe probe(name, result);
    XmlEventParser parser(probe);
    probe.parser = &parser;
    if (parser.parse(xml) == XmlEventParser::Outcome::Failed) {
        consoleLog("[XMLparser failed]");
    } else {
        developerLog("[XMLparser success]");
    }
    return result;
}

std::optional<std::string> probeConfigVersion(const std::string& configPath) {
    std::optional<std::string> bytes = readWholeFile(configPath);
    if (!bytes) {
        return std::nullopt;
    }
    return probeNamedValue(*bytes, "version");
}

}  // namespace tessera
