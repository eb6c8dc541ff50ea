#include "bridge/CommandMessage.h"

#include <algorithm>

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

}  // namespace

CommandMessage CommandMessage::read(PostedValue message) {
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
