// Bridge messages as a page can post them on the message road, read at the edge of the
// bridge (CommandMessage::read). The input is either JSON (a list: the page token, then
// command URLs and lists of texts, as the bridge script posts them; anything else a page
// might post instead) or, for bytes that no JSON holds, lines: the token, then one entry
// per line, a command URL as it is or a command as tab-separated texts.
//
// The same message in the bridge script's text form must read as the list does, and any
// input read as a text must read as the list it unframes to.
//
// Every command read must be the one its command URL form gives (the arguments
// percent-encoded as the bridge script once sent them), and a command is undecodable
// exactly when one of its texts is not UTF-8.

#include <nlohmann/json.hpp>

#include <algorithm>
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

// The text form of a list of texts and lists of texts, as the bridge script writes it
// (lengths in UTF-16 code units, counted on the UTF-8 bytes as the reader counts them).
std::string field(const std::string& text, bool last) {
    if (last) {
        return "*" + text;
    }
    size_t units = 0;
    for (unsigned char byte : text) {
        units += (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return std::to_string(units) + ":" + text;
}

std::string frame(const PostedValue& posted) {
    const size_t count = posted.items.size();
    std::string framed = field(posted.items[0].text, count == 1);
    for (size_t i = 1; i < count; ++i) {
        const PostedValue& item = posted.items[i];
        const bool last = i + 1 == count;
        if (item.kind == PostedValue::Kind::Text) {
            framed += "u" + field(item.text, last);
            continue;
        }
        framed += "c" + std::to_string(item.items.size()) + ":";
        for (size_t t = 0; t < item.items.size(); ++t) {
            framed += field(item.items[t].text, last && t + 1 == item.items.size());
        }
    }
    return framed;
}

bool sameEntries(const CommandMessage& a, const CommandMessage& b) {
    if (a.refusal.empty() != b.refusal.empty() || a.pageToken != b.pageToken ||
        a.entries.size() != b.entries.size()) {
        return false;
    }
    for (size_t i = 0; i < a.entries.size(); ++i) {
        const auto& x = a.entries[i];
        const auto& y = b.entries[i];
        if (x.url != y.url || x.undecodable != y.undecodable || x.command != y.command) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The input as a list (JSON or lines), and as the text form: a list framed reads as the
// list does, and any text reads as the list it unframes to.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    nlohmann::json json = nlohmann::json::parse(input, nullptr, false);
    PostedValue posted = json.is_discarded() ? fromLines(input) : fromJson(json, 2);
    check(posted);
    const bool textsOnly =
        posted.kind == PostedValue::Kind::List && !posted.items.empty() &&
        posted.items[0].kind == PostedValue::Kind::Text &&
        std::all_of(posted.items.begin() + 1, posted.items.end(), [](const PostedValue& item) {
            return item.kind == PostedValue::Kind::Text ||
                   (item.kind == PostedValue::Kind::List &&
                    std::all_of(item.items.begin(), item.items.end(), [](const PostedValue& t) {
                        return t.kind == PostedValue::Kind::Text;
                    }));
        });
    if (textsOnly && !sameEntries(CommandMessage::read(PostedValue::ofText(frame(posted))),
                                  CommandMessage::read(posted))) {
        fail("a framed message reads otherwise than its list");
    }
    PostedValue unframed = CommandMessage::unframe(input);
    if (unframed.kind == PostedValue::Kind::List) {
        check(unframed);
    }
    if (!sameEntries(CommandMessage::read(PostedValue::ofText(std::string(input))),
                     CommandMessage::read(unframed))) {
        fail("a text reads otherwise than the list it unframes to");
    }
    return 0;
}
