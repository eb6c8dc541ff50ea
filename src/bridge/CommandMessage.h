#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/Command.h"
#include "platform/WebContent.h"

namespace tessera {

// One message of the bridge script on the message road, read at the edge of the bridge.
// The page posts a list: its page token, then one entry per command in the order the page
// issued them. An entry is either
//  - a text: a command URL, for the commands a page queued by hand (their navigation
//    form, read later by CommandUrl::parse), or
//  - a list of texts: [object, method, argument, ...], a command the plug-in objects
//    issued, its arguments as the page's own values turned into texts by the bridge
//    script (a missing value is "", a number its script text, a list its items joined
//    with ","): exactly the texts the command URL form decodes to, without percent-
//    encoding every byte on the way.
// Object and method are script names (letters, digits, "_" and "$"); a message that
// breaks its form is refused whole: none of its commands runs. Every argument must be
// UTF-8 without NUL bytes, as a decoded command URL must: a command with one that is not
// is kept as undecodable (without arguments), to be dropped as its URL form would be.
struct CommandMessage {
    struct Entry {
        // The command of a list entry.
        std::optional<Command> command;
        // The command URL of a text entry.
        std::string url;
        // The command's arguments were not UTF-8 text (command names it, without them).
        bool undecodable = false;
    };

    std::string pageToken;
    std::vector<Entry> entries;
    // Why the message was refused, for the console (never with argument values, they
    // may be secret); empty when it was read.
    std::string refusal;

    // The texts of a message are moved out of it, not copied: an argument may be megabytes.
    static CommandMessage read(PostedValue message);
};

}  // namespace tessera
