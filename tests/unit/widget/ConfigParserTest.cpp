/*
 * Checks how widget configuration XML becomes a dictionary, how WWidgetMgr turns that dictionary
 * into a WWidget record, and how SpecConfigParser picks one named value out of a document. The
 * record tests parse first, add the widgetPath and wgtType entries by hand and then call
 * dictToWgt; they hold an EnvironmentScope while they do so. Sources come in two forms, a string
 * that is a path or address, and bytes that are the document itself. Throughout, a source that
 * cannot be read gives no value, while a document that was read but is faulty or lacks an entry
 * still gives a result.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "WidgetTestSupport.h"
#include "util/BUtility.h"
#include "widget/AllConfigParser.h"
#include "widget/SpecConfigParser.h"
#include "widget/WWidgetMgr.h"

namespace tessera {
namespace {

using testing::ConsoleCapture;
using testing::EnvironmentScope;

// Ends in a slash, so tests append a bare file name.
const std::string kConfigs = std::string(TESSERA_FIXTURES_DIR) + "/widgets/config/";

// Takes a text the same way as a config file, but sets the path and type itself, because the XML
// does not supply them. The path is the prefix for relative pages: "widgets/a1" and the src "#"
// give "widgets/a1/index.html". The manager dies on return, so the record has to stand on its own.
std::shared_ptr<WWidget> recordFrom(std::string_view xml, const std::string& widgetPath) {
    ConfigDict dictionary = AllConfigParser::parseBytes(xml);
    dictionary["widgetPath"] = widgetPath;
    dictionary["wgtType"] = 2;
    WWidgetMgr manager;
    return manager.dictToWgt(dictionary);
}

TEST(AllConfigParser, ReadsEveryFieldOfAConfigFile) {
    EnvironmentScope scope;
    auto dictionary = AllConfigParser::initwithReqData(kConfigs + "full.xml");
    ASSERT_TRUE(dictionary);
    // Comparing whole objects makes an extra attribute fail the test as well as a missing one.
    EXPECT_EQ((*dictionary)["widget"],
              (nlohmann::json{{"appId", "w1"}, {"version", "1.2.0"}, {"channelCode", "c2"}}));
    EXPECT_EQ((*dictionary)["author"],
              (nlohmann::json{
                  {"email", "tom@example.org"}, {"href", "http://example.org"}, {"name", "Tom"}}));
    EXPECT_EQ((*dictionary)["content"],
              (nlohmann::json{{"src", "index.html"}, {"encoding", "utf-8"}}));

    (*dictionary)["widgetPath"] = "widgets/w1";
    (*dictionary)["wgtType"] = 2;
    WWidgetMgr manager;
    auto w = manager.dictToWgt(*dictionary);
    EXPECT_EQ(w->appId, "w1");
    EXPECT_EQ(w->ver, "1.2.0");
    EXPECT_EQ(w->channelCode, "c2");
    EXPECT_EQ(w->widgetName, "Showcase");
    // The line break inside the text survives; compare the name made of nothing but a line break
    // and a tab, which is dropped in the next test.
    EXPECT_EQ(w->description, "A widget\nthat spans lines");
    EXPECT_EQ(w->author, "Tom");
    EXPECT_EQ(w->email, "tom@example.org");
    EXPECT_EQ(w->license, "http://example.org/licence");
    // The icon and the start page are both joined to widgetPath.
    EXPECT_EQ(w->iconPath, "widgets/w1/icon.png");
    EXPECT_EQ(w->indexUrl, "widgets/w1/index.html");
    EXPECT_EQ(w->widgetPath, "widgets/w1");
    EXPECT_EQ(w->obfuscation, 1);
    EXPECT_EQ(w->logServerIp, "192.0.2.1");
    EXPECT_EQ(w->updateUrl, "http://updates.example.org/check");
    EXPECT_EQ(w->showMySpace, 0);
    EXPECT_EQ(w->orientation, 15);
    EXPECT_EQ(w->wgtType, 2);
    // Comes from the device, not from the XML, so the expected value is asked for at run time.
    EXPECT_EQ(w->imei, BUtility::getDeviceIdentifyNo());
    // Nothing in the dictionary fills these two, and they stay without a value instead of becoming
    // empty texts.
    EXPECT_FALSE(w->widgetId);
    EXPECT_FALSE(w->tesseraId);
}

TEST(AllConfigParser, FieldRulesOfTheRecord) {
    EnvironmentScope scope;
    struct Case {
        const char* name;
        const char* body;  // inside <widget ...>
        std::function<void(const WWidget&)> check;
    };
    const Case cases[] = {
        {"start page #", R"(<content src="#"/>)",
         [](const WWidget& w) { EXPECT_EQ(w.indexUrl, "widgets/a1/index.html"); }},
        {"web start page", R"(<content src="http://h/start.html"/>)",
         [](const WWidget& w) { EXPECT_EQ(w.indexUrl, "http://h/start.html"); }},
        {"secure start page", R"(<content src="https://h/start.html"/>)",
         [](const WWidget& w) { EXPECT_EQ(w.indexUrl, "https://h/start.html"); }},
        {"no start page, no icon", "",
         [](const WWidget& w) {
             // Without a content or icon element there is no path at all, not even the bare widget
             // folder.
             EXPECT_FALSE(w.indexUrl);
             EXPECT_FALSE(w.iconPath);
         }},
        {"showMySpace FALSE", "<showMySpace>FALSE</showMySpace>",
         [](const WWidget& w) { EXPECT_EQ(w.showMySpace, 1); }},
        {"showMySpace false", "<showMySpace>false</showMySpace>",
         [](const WWidget& w) { EXPECT_EQ(w.showMySpace, 0); }},
        {"showMySpace missing", "", [](const WWidget& w) { EXPECT_EQ(w.showMySpace, 1); }},
        {"Obfuscation true", "<Obfuscation>true</Obfuscation>",
         [](const WWidget& w) { EXPECT_EQ(w.obfuscation, 1); }},
        {"obfuscation True", "<obfuscation>True</obfuscation>",
         [](const WWidget& w) { EXPECT_EQ(w.obfuscation, 0); }},
        {"orientation 15", "<orientation>15</orientation>",
         [](const WWidget& w) { EXPECT_EQ(w.orientation, 15); }},
        {"orientation missing", "", [](const WWidget& w) { EXPECT_EQ(w.orientation, 1); }},
        {"orientation abc", "<orientation>abc</orientation>",
         [](const WWidget& w) { EXPECT_EQ(w.orientation, 0); }},
        {"orientation 3abc", "<orientation> 3abc</orientation>",
         [](const WWidget& w) { EXPECT_EQ(w.orientation, 3); }},
        {"orientation huge", "<orientation>99999999999</orientation>",
         [](const WWidget& w) { EXPECT_EQ(w.orientation, 2147483647); }},
        {"nested elements count anywhere", "<x><NAME>Deep</NAME></x>",
         [](const WWidget& w) { EXPECT_EQ(w.widgetName, "Deep"); }},
        {"indentation run dropped", "<name>\n\t</name>",
         [](const WWidget& w) { EXPECT_EQ(w.widgetName, ""); }},
        {"entities and CDATA join the text", "<name>A &amp; <![CDATA[B]]></name>",
         [](const WWidget& w) { EXPECT_EQ(w.widgetName, "A & B"); }},
        {"author without email", "<author>Ann</author>",
         [](const WWidget& w) {
             EXPECT_EQ(w.author, "Ann");
             // A missing email attribute leaves no value; the text of the element is still taken
             // as the author.
             EXPECT_FALSE(w.email);
         }},
    };
    for (const Case& c : cases) {
        // A failing check reports a line inside its lambda; the trace adds which case was running.
        SCOPED_TRACE(c.name);
        std::string xml = std::string(R"(<widget appId="a1" version="1">)") + c.body + "</widget>";
        c.check(*recordFrom(xml, "widgets/a1"));
    }
}

TEST(AllConfigParser, WidgetAttributesAndMissingWidget) {
    EnvironmentScope scope;
    // XML treats the two spellings as different attributes, so both may stand on one element. The
    // record takes "y", the value of the lower-case one, which also stands last here.
    auto both = recordFrom(R"(<widget appId="x" appid="y" channelCode="c"/>)", "p");
    EXPECT_EQ(both->appId, "y");
    EXPECT_EQ(both->channelCode, "c");
    EXPECT_FALSE(both->ver);
    // A document without a widget element still gives a record; only the values that come from
    // that element's attributes are unset.
    auto none = recordFrom("<config><name>n</name></config>", "p");
    EXPECT_FALSE(none->appId);
    EXPECT_FALSE(none->ver);
    EXPECT_FALSE(none->channelCode);
    EXPECT_EQ(none->widgetName, "n");
}

TEST(AllConfigParser, UnreadableSourcesGiveNoDictionary) {
    EXPECT_FALSE(AllConfigParser::initwithReqData(kConfigs + "no-such-file.xml"));
    // An address nobody listens on fails quickly and gives nothing.
    EXPECT_FALSE(AllConfigParser::initwithReqData(std::string("http://127.0.0.1:9/config.xml")));
    // ReqBytes marks the text as the document itself; a plain string would be taken for a path or
    // an address.
    auto fromBytes = AllConfigParser::initwithReqData(ReqBytes{"<widget appId=\"b\"/>"});
    ASSERT_TRUE(fromBytes);
    EXPECT_EQ((*fromBytes)["widget"]["appId"], "b");
}

TEST(AllConfigParser, HostileDocumentsAreReadSafely) {
    EnvironmentScope scope;
    ConsoleCapture console;

    // Unclosed tags: what came before the fault is kept.
    auto unclosed = AllConfigParser::initwithReqData(kConfigs + "unclosed.xml");
    // A parse fault is no reason for giving no dictionary: the caller gets what was collected and
    // the console gets the message.
    ASSERT_TRUE(unclosed);
    EXPECT_EQ((*unclosed)["name"], "Before the fault");
    EXPECT_FALSE(unclosed->contains("description"));
    EXPECT_TRUE(console.contains("[XMLparser failed]"));

    // Entity declarations are refused before any expansion.
    auto start = std::chrono::steady_clock::now();
    auto bomb = AllConfigParser::initwithReqData(kConfigs + "entity-bomb.xml");
    // The steady clock is not moved by changes of the system time. Five seconds is generous for a
    // refusal, but not for an expansion that grows with each level.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_TRUE(bomb);
    // The dictionary exists but has neither key, so a refused document differs from an unreadable
    // source, which gives none.
    EXPECT_FALSE(bomb->contains("name"));
    EXPECT_FALSE(bomb->contains("widget"));

    // External entities are never resolved: no file content, no request.
    auto external = AllConfigParser::initwithReqData(kConfigs + "external-entity.xml");
    ASSERT_TRUE(external);
    EXPECT_FALSE(external->contains("name"));
    // Unix account files usually begin with "root:". Searching the dump of the whole dictionary
    // finds leaked text under any key.
    EXPECT_EQ(external->dump().find("root:"), std::string::npos);

    // An external DTD is not fetched; the document itself is read.
    auto dtd = AllConfigParser::initwithReqData(kConfigs + "external-dtd.xml");
    ASSERT_TRUE(dtd);
    EXPECT_EQ((*dtd)["name"], "plain");

    // Ten megabytes of text in one element.
    std::string large = "<widget appId=\"big\"><description>" + std::string(10 << 20, 'x') +
                        "</description><name>after</name></widget>";
    // 10 << 20 is 10,485,760 characters. The name element after them shows that parsing goes on
    // past the long text.
    ConfigDict big = AllConfigParser::parseBytes(large);
    // Takes a reference, so the ten megabytes are not copied just to be measured.
    EXPECT_EQ(big["description"].get_ref<const std::string&>().size(), size_t{10 << 20});
    EXPECT_EQ(big["name"], "after");

    // Not XML at all, and nothing at all.
    EXPECT_TRUE(AllConfigParser::parseBytes("\xFF\xFE garbage").empty());
    // parseBytes returns a dictionary and not an optional, so an empty one is its answer to input
    // without content.
    EXPECT_TRUE(AllConfigParser::parseBytes("").empty());
}

TEST(SpecConfigParser, ProbeFindsTheFirstNamedValue) {
    struct Case {
        const char* xml;
        const char* name;
        const char* expected;
    };
    // First means first in document order, with a start tag's attributes ahead of its content. In
    // the first case version="1.2" is met before the element text 9; in the third the element 3.0
    // comes before the attribute 4. The last case finds 7 before it reaches the fault, and keeps
    // it.
    const Case cases[] = {
        {R"(<widget version="1.2"><version>9</version></widget>)", "version", "1.2"},
        {R"(<widget appId="a"><name>n</name></widget>)", "version", ""},
        {R"(<r><version>3.0</version><b version="4"/></r>)", "version", "3.0"},
        {R"(<r><a version="5"/><version>6</version></r>)", "version", "5"},
        {R"(<r><Version>1</Version></r>)", "version", ""},  // element names are exact
        {R"(<reply tesseraId="A1"/>)", "tesseraId", "A1"},
        {"<reply><widgetId>\n\t</widgetId></reply>", "widgetId", ""},
        {R"(<r><version>7</version><unclosed></r>)", "version", "7"},
    };
    for (const Case& c : cases) {
        // A probe keeps its result between calls, so each case needs a new one.
        SpecConfigParser probe;
        // The expected text is wrapped in an optional: "" means the document was read without
        // finding the name, which is not the same as no value.
        EXPECT_EQ(probe.initwithReqData(ReqBytes{c.xml}, std::string(c.name), 1),
                  std::optional<std::string>(c.expected))
            << c.xml;
    }
}

TEST(SpecConfigParser, SourcesAndTypes) {
    testing::TempDir dir;
    std::string config = dir / "config.xml";
    testing::writeFile(config, R"(<widget appId="w" version="2.5"/>)");
    SpecConfigParser probe;
    EXPECT_EQ(probe.initwithReqData(config, std::string("version"), 1), "2.5");
    EXPECT_EQ(probe.parameter, "version");

    SpecConfigParser fresh;
    // This probe has no earlier result, so a failed read shows as no value.
    EXPECT_EQ(fresh.initwithReqData(dir / "missing.xml", std::string("version"), 1), std::nullopt);
    EXPECT_EQ(fresh.initwithReqData(config, std::nullopt, 1), std::nullopt);
    // Type 0 reads byte buffers only; a text leaves the current result.
    EXPECT_EQ(probe.initwithReqData(config, std::string("version"), 0), "2.5");
    // Has to run before the next call gives this probe a result; until then there is nothing to
    // hand back.
    EXPECT_EQ(fresh.initwithReqData(config, std::string("version"), 0), std::nullopt);
    // Leaves "1" as the current result, so the empty text expected from the next document cannot
    // be a leftover.
    EXPECT_EQ(fresh.initwithReqData(ReqBytes{"<a version=\"1\"/>"}, std::string("version"), 0),
              "1");

    // Hostile files give the empty text, never a crash.
    EXPECT_EQ(fresh.initwithReqData(kConfigs + "entity-bomb.xml", std::string("version"), 1), "");
}

}  // namespace
}  // namespace tessera
