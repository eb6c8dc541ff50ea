#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/Result.h"

namespace tessera {

// One content line of a vCard: "[group.]NAME;PARAM=VALUE...:value". The name is kept in
// upper case; the value is kept as written (escapes and structure untouched), so that a
// card read and written again keeps what this program does not understand.
struct VCardProperty {
    std::string group;
    std::string name;
    // Parameter names in upper case; values as written, without surrounding quotes.
    std::vector<std::pair<std::string, std::string>> parameters;
    std::string value;

    // The value as text: the escapes \\, \, \; and \n taken off.
    std::string text() const;
    // The components of a structured value (N, ADR), split on ";" and unescaped.
    std::vector<std::string> components() const;
    std::optional<std::string> parameter(std::string_view name) const;
};

// A vCard (RFC 6350, version 4.0; 3.0 cards are read as well) as a list of content lines
// between BEGIN:VCARD and END:VCARD, which are not among them.
struct VCard {
    std::vector<VCardProperty> properties;

    // The first property of the name, or nullptr.
    const VCardProperty* first(std::string_view name) const;
    // The text of the first property of the name, or no value.
    std::optional<std::string> firstText(std::string_view name) const;
    void add(std::string name, std::string value,
             std::vector<std::pair<std::string, std::string>> parameters = {});
};

// Escapes a text for a vCard value: backslash, comma, semicolon and line breaks.
std::string escapeVCardText(std::string_view text);

// Reads every card of a vCard file. Refuses bytes that are not UTF-8, files larger than
// kMaxVCardFileSize, lines without a name and a colon, and cards left open; folded lines
// (a line break followed by a blank) are joined first. A file with no card is an error.
Result<std::vector<VCard>> parseVCards(std::string_view bytes);

// Writes one card: BEGIN, VERSION:4.0 when the card has no VERSION of its own, the
// content lines in order, END; lines of more than 75 bytes folded without splitting a
// character; CRLF line ends.
std::string writeVCard(const VCard& card);

inline constexpr size_t kMaxVCardFileSize = 1024 * 1024;

}  // namespace tessera
