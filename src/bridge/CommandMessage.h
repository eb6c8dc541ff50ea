#pragma once

#include <optional>
#include <string>
#include <string_view>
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
// The bridge script posts the same list as one text, which the engine carries far more
// cheaply than nested lists: a sequence of fields, each "<length>:<text>" (the length in
// UTF-16 code units, as the page counts a text) or, for the last text of the message,
// "*<text>", which runs to the end (so a text of megabytes is never counted through).
// The page token comes first, then per entry "u" and the field of a command URL, or "c",
// the number of texts and ":", then the fields of the command's texts:
//   32:0123456789abcdef0123456789abcdefc3:6:uexLog7:sendLog*hello
// A text that does not keep to this form is refused as a list that breaks its form is.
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
    // The list a text form stands for; Other when the text breaks the form.
    static PostedValue unframe(std::string_view text);
};

}  // namespace tessera
