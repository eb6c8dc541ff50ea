#include "bridge/CommandMessage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "util/TextCoding.h"

namespace tessera {

namespace {

bool isScriptName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    });
}

CommandMessage refused(std::string why) {
    CommandMessage message;
    message.refusal = std::move(why);
    return message;
}

// Reads the framed text form field by field (see CommandMessage::unframe).
class FramedReader {
  public:
    explicit FramedReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ >= text_.size(); }
    char next() { return text_[at_++]; }

    // Decimal digits and a ":"; false without them or beyond what the text can hold.
    bool number(size_t& value) {
        value = 0;
        size_t digits = 0;
        while (!atEnd() && text_[at_] >= '0' && text_[at_] <= '9') {
            value = value * 10 + static_cast<size_t>(text_[at_++] - '0');
            if (++digits > 10) {
                return false;
            }
        }
        return digits > 0 && !atEnd() && next() == ':';
    }

    // One text: "<length>:<text>", the length in UTF-16 code units (a character beyond
    // the basic plane, four bytes in UTF-8, counts two), or "*<text>", the text that runs
    // to the end of the message. Counted on the UTF-8 bytes: every byte that does not
    // continue a character is one unit, a four-byte lead one more. A length that splits a
    // character or runs beyond the message is malformed.
    bool field(std::string& out) {
        if (atEnd()) {
            return false;
        }
        if (text_[at_] == '*') {
            out.assign(text_.substr(at_ + 1));
            at_ = text_.size();
            return true;
        }
        size_t units = 0;
        if (!number(units)) {
            return false;
        }
        const size_t start = at_;
        size_t counted = 0;
        // Eight bytes at a time while they stay inside the text: each byte counts one
        // unit unless it continues a character, and a four-byte lead counts one more.
        constexpr uint64_t kHigh = 0x8080808080808080ULL;
        while (at_ + 8 <= text_.size() && counted + 8 < units) {
            uint64_t word = 0;
            std::memcpy(&word, text_.data() + at_, 8);
            const uint64_t continuing = word & ~(word << 1) & kHigh;
            const uint64_t fourByteLeads = word & (word << 1) & (word << 2) & (word << 3) & kHigh;
            const size_t wordUnits = 8 - static_cast<size_t>(std::popcount(continuing)) +
                                     static_cast<size_t>(std::popcount(fourByteLeads));
            if (counted + wordUnits >= units) {
                break;
            }
            counted += wordUnits;
            at_ += 8;
        }
        // The rest byte by byte; the bytes that continue the last character belong to it.
        while (!atEnd()) {
            const auto byte = static_cast<unsigned char>(text_[at_]);
            const bool continuing = (byte & 0xC0) == 0x80;
            if (!continuing) {
                if (counted >= units) {
                    break;
                }
                counted += byte >= 0xF0 ? 2 : 1;
            }
            ++at_;
        }
        if (counted != units) {
            return false;
        }
        out.assign(text_.substr(start, at_ - start));
        return true;
    }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

PostedValue CommandMessage::unframe(std::string_view text) {
    FramedReader reader(text);
    std::vector<PostedValue> items;
    std::string token;
    if (!reader.field(token)) {
        return {};
    }
    items.push_back(PostedValue::ofText(std::move(token)));
    while (!reader.atEnd()) {
        const char kind = reader.next();
        if (kind == 'u') {
            std::string url;
            if (!reader.field(url)) {
                return {};
            }
            items.push_back(PostedValue::ofText(std::move(url)));
        } else if (kind == 'c') {
            size_t count = 0;
            // Every text takes at least one byte of the message.
            if (!reader.number(count) || count > text.size()) {
                return {};
            }
            std::vector<PostedValue> texts;
            texts.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                std::string value;
                if (!reader.field(value)) {
                    return {};
                }
                texts.push_back(PostedValue::ofText(std::move(value)));
            }
            items.push_back(PostedValue::ofList(std::move(texts)));
        } else {
            return {};
        }
    }
    return PostedValue::ofList(std::move(items));
}

CommandMessage CommandMessage::read(PostedValue message) {
    if (message.kind == PostedValue::Kind::Text) {
        message = unframe(message.text);
    }
    if (message.kind != PostedValue::Kind::List || message.items.size() < 2) {
        return refused("it is not a page token followed by commands");
    }
    if (message.items[0].kind != PostedValue::Kind::Text) {
        return refused("its page token is not a text");
    }
    CommandMessage read;
    read.pageToken = std::move(message.items[0].text);
    read.entries.reserve(message.items.size() - 1);
    for (size_t i = 1; i < message.items.size(); ++i) {
        PostedValue& item = message.items[i];
        Entry entry;
        if (item.kind == PostedValue::Kind::Text) {
            entry.url = std::move(item.text);
            read.entries.push_back(std::move(entry));
            continue;
        }
        if (item.kind != PostedValue::Kind::List || item.items.size() < 2) {
            return refused("command " + std::to_string(i) +
                           " is neither a command URL nor an object, a method and arguments");
        }
        std::vector<std::string> texts;
        texts.reserve(item.items.size());
        for (PostedValue& value : item.items) {
            if (value.kind != PostedValue::Kind::Text) {
                return refused("command " + std::to_string(i) + " has a value that is not a text");
            }
            texts.push_back(std::move(value.text));
        }
        if (!isScriptName(texts[0]) || !isScriptName(texts[1])) {
            return refused("command " + std::to_string(i) +
                           " does not name an object and a method");
        }
        Command command;
        entry.undecodable = std::any_of(texts.begin() + 2, texts.end(),
                                        [](const std::string& text) { return !isValidUtf8(text); });
        if (!entry.undecodable) {
            command.arguments = Arguments(std::vector<std::string>(
                std::make_move_iterator(texts.begin() + 2), std::make_move_iterator(texts.end())));
        }
        command.object = std::move(texts[0]);
        command.method = std::move(texts[1]);
        entry.command = std::move(command);
        read.entries.push_back(std::move(entry));
    }
    return read;
}

}  // namespace tessera
