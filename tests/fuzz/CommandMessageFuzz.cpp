// Bridge messages as a page can post them on the message road, read at the edge of the
// bridge (CommandMessage::read). The input is either JSON (a list: the page token, then
// command URLs and lists of texts, as the bridge script posts them; anything else a page
// might post instead) or, for bytes that no JSON holds, lines: the token, then one entry
// per line, a command URL as it is or a command as tab-separated texts.
//
// Every command read must be the one its command URL form gives (the arguments
// percent-encoded as the bridge script once sent them), and a command is undecodable
// exactly when one of its texts is not UTF-8.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/Command.h"
#include "bridge/CommandMessage.h"
#include "util/TextCoding.h"

namespace {

using namespace tessera;

// As the page view reads a posted value: lists two levels deep, texts, the rest Other.
PostedValue fromJson(const nlohmann::json& value, int depth) {
    if (value.is_string()) {
        return PostedValue::ofText(value.get<std::string>());
    }
    if (depth <= 0 || !value.is_array()) {
        return {};
    }
    std::vector<PostedValue> items;
    for (const auto& item : value) {
        items.push_back(fromJson(item, depth - 1));
    }
    return PostedValue::ofList(std::move(items));
}

std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

PostedValue fromLines(std::string_view input) {
    std::vector<PostedValue> items;
    for (std::string& line : split(input, '\n')) {
        if (items.empty() || line.rfind("uex:", 0) == 0) {
            items.push_back(PostedValue::ofText(std::move(line)));
            continue;
        }
        std::vector<PostedValue> texts;
        for (std::string& text : split(line, '\t')) {
            texts.push_back(PostedValue::ofText(std::move(text)));
        }
        items.push_back(PostedValue::ofList(std::move(texts)));
    }
    return PostedValue::ofList(std::move(items));
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void check(const PostedValue& posted) {
    CommandMessage message = CommandMessage::read(posted);
    if (!message.refusal.empty()) {
        if (!message.entries.empty()) {
            fail("a refused message kept commands");
        }
        return;
    }
    if (posted.kind != PostedValue::Kind::List ||
        message.entries.size() + 1 != posted.items.size() ||
        message.pageToken != posted.items[0].text) {
        fail("a message was read with entries or a token it does not have");
    }
    for (size_t i = 0; i < message.entries.size(); ++i) {
        const CommandMessage::Entry& entry = message.entries[i];
        const PostedValue& item = posted.items[i + 1];
        if (!entry.command) {
            if (item.kind != PostedValue::Kind::Text || entry.url != item.text) {
                fail("a command URL was not kept as it came");
            }
            continue;
        }
        bool decodable = true;
        std::string url = "uex://" + item.items[0].text + "." + item.items[1].text;
        for (size_t a = 2; a < item.items.size(); ++a) {
            decodable = decodable && isValidUtf8(item.items[a].text);
            url += (a == 2 ? "?" : "&") + percentEncode(item.items[a].text);
        }
        if (entry.undecodable == decodable) {
            fail("a command's texts were judged wrongly");
        }
        CommandUrl parsed = CommandUrl::parse(url);
        if (!decodable) {
            if (parsed.kind != CommandUrl::Kind::Undecodable) {
                fail("a command dropped as values would have run as a URL");
            }
            continue;
        }
        if (parsed.kind != CommandUrl::Kind::Command || parsed.command != *entry.command) {
            fail("a command read as values differs from its command URL form");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    nlohmann::json json = nlohmann::json::parse(input, nullptr, false);
    check(json.is_discarded() ? fromLines(input) : fromJson(json, 2));
    return 0;
}
