#include "util/GpsdReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessera {
namespace {

TEST(GpsdReport, OnlyTpvReportsWithAFix) {
    auto fix = readGpsdReport(
        R"({"class":"TPV","device":"udp://127.0.0.1:5000","mode":3,"lat":39.9042,"lon":116.4074})");
    ASSERT_TRUE(fix);
    EXPECT_DOUBLE_EQ(fix->latitude, 39.9042);
    EXPECT_DOUBLE_EQ(fix->longitude, 116.4074);
    EXPECT_TRUE(readGpsdReport(R"({"class":"TPV","mode":2,"lat":-1,"lon":-2})"));
    for (const char* line : {
             R"({"class":"TPV","mode":1,"lat":1,"lon":2})",
             R"({"class":"TPV","mode":3,"lat":1})",
             R"({"class":"TPV","mode":3,"lat":"1","lon":2})",
             R"({"class":"TPV","mode":3,"lat":91,"lon":2})",
             R"({"class":"SKY","mode":3,"lat":1,"lon":2})",
             R"({"class":"VERSION","release":"3.22"})",
             R"(["TPV"])",
             "{\"class\":\"TPV\",\"mode\":3,\"lat\":1e999,\"lon\":2}",
             "not json",
             "",
         }) {
        EXPECT_FALSE(readGpsdReport(line)) << line;
    }
}

TEST(GpsdReport, LinesHoweverTheReadsCutThem) {
    GpsdLineReader reader;
    std::vector<std::string> lines;
    auto line = [&](std::string_view text) { lines.emplace_back(text); };
    reader.feed("{\"a\":1}\r\n{\"b\"", line);
    reader.feed(":2}\n\n", line);
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}));
    // A line beyond the limit is dropped to its end; the next one is read.
    lines.clear();
    reader.feed(std::string(GpsdLineReader::kMaxLine, 'x'), line);
    reader.feed("yy\nok\n", line);
    EXPECT_EQ(lines, std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace tessera
