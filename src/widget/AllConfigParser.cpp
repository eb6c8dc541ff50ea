#include "widget/AllConfigParser.h"

#include <glib.h>

#include "util/Log.h"
#include "widget/ConfigReading.h"
#include "widget/XmlEventParser.h"

namespace tessera {

namespace {

bool sameName(const std::string& name, const char* wanted) {
    return g_ascii_strcasecmp(name.c_str(), wanted) == 0;
}

// Attribute names are compared with their case, unlike element names. The pointer leads into the
// given attributes, so it is valid only as long as they are.
const std::string* findAttribute(const XmlAttributes& attributes, std::string_view name) {
    for (const auto& [key, value] : attributes) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

// Elements are recognised by name alone, at whatever depth they stand, and a repeated element
// replaces the earlier entry.
class ConfigReader : public XmlEventHandler {
  public:
    ConfigDict dictionary = ConfigDict::object();

    void startElement(const std::string& name, const XmlAttributes& attributes) override {
        // Text counts from the latest start tag, so white space between elements does not leak
        // into the next element's text.
        currentText_.clear();
        if (sameName(name, "widget")) {
            ConfigDict widget = ConfigDict::object();
            // The lower-case spellings, when present, win over the camel-case ones.
            for (auto [key, spellings] :
                 {std::pair<const char*, std::pair<const char*, const char*>>{"appId",
                                                                              {"appId", "appid"}},
                  {"version", {"version", nullptr}},
                  {"channelCode", {"channelCode", "channelcode"}}}) {
                if (const std::string* value = findAttribute(attributes, spellings.first)) {
                    widget[key] = *value;
                }
                // "version" has no second spelling, and its null pointer must not reach the
                // std::string_view parameter.
                if (spellings.second) {
                    if (const std::string* value = findAttribute(attributes, spellings.second)) {
                        widget[key] = *value;
                    }
                }
            }
            dictionary["widget"] = std::move(widget);
            return;
        }
        for (const char* key : {"author", "license", "icon", "content"}) {
            if (sameName(name, key)) {
                ConfigDict attributeDict = ConfigDict::object();
                for (const auto& [attribute, value] : attributes) {
                    attributeDict[attribute] = value;
                }
                dictionary[key] = std::move(attributeDict);
                return;
            }
        }
    }

    void endElement(const std::string& name) override {
        if (sameName(name, "author")) {
            ConfigDict& author = dictionary["author"];
            // The start tag has normally stored the attributes here, and they are kept; the text
            // then replaces an attribute that is itself called "name".
            if (!author.is_object()) {
                author = ConfigDict::object();
            }
            author["name"] = currentText_;
            return;
        }
        for (const char* key : {"name", "description", "obfuscation", "logServerIp", "updateUrl",
                                "showMySpace", "orientation"}) {
            if (sameName(name, key)) {
                dictionary[key] = currentText_;
                return;
            }
        }
    }

    // Appends, so that text delivered in several calls is joined. The test looks at the whole
    // piece: "\n\t\t" is added like any other text.
    void characters(const std::string& text) override {
        // The indentation run "\n\t" between elements is not part of any text.
        if (text == "\n\t") {
            return;
        }
        currentText_ += text;
    }

  private:
    std::string currentText_;
};

}  // namespace

ConfigReading readConfigDocument(std::string_view bytes) {
    ConfigReader reader;
    XmlEventParser parser(reader);
    ConfigReading reading;
    if (parser.parse(bytes) == XmlEventParser::Outcome::Failed) {
        reading.fault = parser.errorMessage();
    }
    reading.dictionary = std::move(reader.dictionary);
    return reading;
}

ConfigDict AllConfigParser::parseBytes(std::string_view bytes) {
    ConfigReading reading = readConfigDocument(bytes);
    if (reading.fault) {
        consoleLog("[XMLparser failed]");
        consoleLog("config.xml: " + *reading.fault);
    } else {
        developerLog("[XMLparser success]");
    }
    return std::move(reading.dictionary);
}

std::optional<ConfigDict> AllConfigParser::initwithReqData(const ReqData& source) {
    std::optional<std::string> bytes;
    if (const std::string* text = std::get_if<std::string>(&source)) {
        bytes = text->starts_with("http://") ? fetchHttpBody(*text) : readWholeFile(*text);
    } else {
        bytes = std::get<ReqBytes>(source).bytes;
    }
    // Only an unreadable source ends here; bytes that were read but are empty still go to the
    // parser.
    if (!bytes) {
        return std::nullopt;
    }
    return parseBytes(*bytes);
}

}  // namespace tessera
