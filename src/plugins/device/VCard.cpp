/*
 * Converts between vCard text and lists of properties. Reading runs in stages: the bytes are
 * checked, folded lines are joined, the lines are cut into group, name, parameters and value, and
 * BEGIN and END lines sort the properties into cards. The first bad line fails the whole read, so
 * no partial list comes out. Values stay escaped inside a property and are unescaped only when
 * asked for as text or components; writing therefore puts them out as stored and folds long lines
 * again.
 */
#include "plugins/device/VCard.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace tessera {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Takes off one level of backslash escapes in a single pass: \n and \N become a line feed, and any
// other escaped character stands for itself, so \, gives a comma. It must run once only, or a text
// holding a real backslash would lose it.
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += (next == 'n' || next == 'N') ? '\n' : next;
    }
    return out;
}

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// The content lines of the text: line ends are CRLF or LF; a line that begins with a
// space or a tab continues the one before (the blank goes).
std::vector<std::string> unfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Only the one leading blank is removed, so a second space belongs to the text: "NOTE:ab"
        // followed by "  cd" gives "NOTE:ab cd". A blank at the start of the very first line has
        // nothing to continue and stays.
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t') && !lines.empty()) {
            lines.back().append(line.substr(1));
        } else {
            lines.emplace_back(line);
        }
    }
    return lines;
}

// Walks the line once from left to right with i. For "item1.tel;type=cell:+123" it yields the
// group "item1", the name "TEL", the parameter TYPE with "cell", and the value "+123".
Result<VCardProperty> parseLine(std::string_view line) {
    VCardProperty property;
    size_t i = 0;
    while (i < line.size() && isNameCharacter(line[i])) {
        ++i;
    }
    // The name characters read so far turn out to be a group only when a dot follows; otherwise
    // they are the property name itself.
    if (i < line.size() && line[i] == '.') {
        property.group = std::string(line.substr(0, i));
        size_t nameStart = ++i;
        while (i < line.size() && isNameCharacter(line[i])) {
            ++i;
        }
        property.name = upper(line.substr(nameStart, i - nameStart));
    } else {
        property.name = upper(line.substr(0, i));
    }
    if (property.name.empty()) {
        return Error{"a content line has no property name"};
    }
    while (i < line.size() && line[i] == ';') {
        ++i;
        size_t nameStart = i;
        while (i < line.size() && line[i] != '=' && line[i] != ';' && line[i] != ':') {
            ++i;
        }
        std::string name = upper(line.substr(nameStart, i - nameStart));
        std::string value;
        // A parameter without "=", as in "TEL;HOME:123", is kept with an empty value, and
        // writeVCard puts it out again as a bare name.
        if (i < line.size() && line[i] == '=') {
            ++i;
            // A value runs to the next ";" or ":" outside quotes.
            bool quoted = false;
            while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
                if (line[i] == '"') {
                    quoted = !quoted;
                } else {
                    value += line[i];
                }
                ++i;
            }
            // An open quote swallows the colon and the rest of the line, so this is reported here
            // before the missing colon would be.
            if (quoted) {
                return Error{"a parameter value of " + property.name + " has no closing quote"};
            }
        }
        property.parameters.emplace_back(std::move(name), std::move(value));
    }
    if (i >= line.size() || line[i] != ':') {
        return Error{"the content line of " + property.name + " has no value"};
    }
    // Only the first colon outside quotes ends the head of the line; later ones, as in a web
    // address, stay in the value.
    property.value = std::string(line.substr(i + 1));
    return property;
}

// parseLine drops the quotes around parameter values, so the writer needs this test to put them
// back; a bare ";" or ":" would end the value early on the next read.
bool needsQuotes(std::string_view value) {
    return value.find_first_of(",;:") != std::string_view::npos;
}

// Appends the line folded at 75 bytes, never inside a UTF-8 sequence.
void appendFolded(std::string& out, std::string_view line) {
    constexpr size_t kWidth = 75;
    size_t start = 0;
    bool first = true;
    while (start < line.size()) {
        // Later pieces start with a space that counts towards the 75 bytes, so they carry 74 of
        // their own: a line of 160 ASCII bytes becomes pieces of 75, 74 and 11.
        size_t width = first ? kWidth : kWidth - 1;
        size_t end = std::min(line.size(), start + width);
        // Bytes of the form 10xxxxxx continue a character. When a two-byte character sits at
        // offsets 74 and 75, the cut moves back from 75 to 74 and the whole character goes to the
        // next piece.
        while (end < line.size() && end > start &&
               (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) {
            --end;
        }
        if (end == start) {
            // Not UTF-8 after all: fold at the width rather than not at all.
            end = std::min(line.size(), start + width);
        }
        if (!first) {
            out += ' ';
        }
        out.append(line.substr(start, end - start));
        out += "\r\n";
        start = end;
        first = false;
    }
    if (line.empty()) {
        out += "\r\n";
    }
}

}  // namespace

std::string VCardProperty::text() const {
    return unescaped(value);
}

std::vector<std::string> VCardProperty::components() const {
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0; i < value.size(); ++i) {
        // Escaped pairs are copied untouched so that "\;" does not split, and unescaping waits
        // until the piece is complete: "Doe\;Smith;Ann" gives "Doe;Smith" and "Ann".
        if (value[i] == '\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == ';') {
            parts.push_back(unescaped(current));
            current.clear();
        } else {
            current += value[i];
        }
    }
    // The last component has no ";" after it. An empty value therefore gives one empty component,
    // and "Doe;Ann;;;" gives five.
    parts.push_back(unescaped(current));
    return parts;
}

std::optional<std::string> VCardProperty::parameter(std::string_view name) const {
    for (const auto& [key, value] : parameters) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// The pointer leads into the properties vector, so adding a property may invalidate it.
const VCardProperty* VCard::first(std::string_view name) const {
    for (const VCardProperty& property : properties) {
        if (equalsIgnoringCase(property.name, name)) {
            return &property;
        }
    }
    return nullptr;
}

std::optional<std::string> VCard::firstText(std::string_view name) const {
    const VCardProperty* property = first(name);
    return property ? std::optional<std::string>(property->text()) : std::nullopt;
}

// The value is stored as given, so plain text must pass through escapeVCardText first. For a
// structured value the components are escaped one by one and then joined with ";", since escaping
// the joined text would hide the separators.
void VCard::add(std::string name, std::string value,
                std::vector<std::pair<std::string, std::string>> parameters) {
    properties.push_back(VCardProperty{{}, upper(name), std::move(parameters), std::move(value)});
}

std::string escapeVCardText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case ',':
                out += "\\,";
                break;
            case ';':
                out += "\\;";
                break;
            case '\r':
                // CR LF counts as one line break; without the skip it would come out as two.
                if (i + 1 < text.size() && text[i + 1] == '\n') {
                    ++i;
                }
                out += "\\n";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

Result<std::vector<VCard>> parseVCards(std::string_view bytes) {
    // The size is tested before the bytes are scanned, which bounds the work and keeps the cast to
    // gssize in range.
    if (bytes.size() > kMaxVCardFileSize) {
        return Error{"the vCard file is larger than 1 MiB"};
    }
    if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
        return Error{"the vCard file is not UTF-8 text"};
    }
    std::vector<VCard> cards;
    std::optional<VCard> open;
    // Cards nested inside a property (old AGENT values) are skipped whole.
    int nested = 0;
    for (const std::string& line : unfoldedLines(bytes)) {
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        Result<VCardProperty> parsed = parseLine(line);
        // Lines inside a nested card pass through here too, so a malformed one fails the file even
        // though its content would be dropped.
        if (!parsed) {
            return Error{parsed.error()};
        }
        VCardProperty property = std::move(parsed).value();
        const bool isBegin =
            property.name == "BEGIN" && equalsIgnoringCase(property.value, "VCARD");
        const bool isEnd = property.name == "END" && equalsIgnoringCase(property.value, "VCARD");
        if (isBegin) {
            // The counter pairs inner BEGIN and END lines: for BEGIN, BEGIN, END, END it goes 0,
            // 1, 0, and only the last END closes the outer card.
            if (open) {
                ++nested;
            } else {
                open.emplace();
            }
        } else if (isEnd) {
            if (!open) {
                return Error{"END:VCARD without BEGIN:VCARD"};
            }
            if (nested > 0) {
                --nested;
            } else {
                cards.push_back(std::move(*open));
                // A moved-from optional still holds a value, so without the reset the closed card
                // would count as open and later lines would be accepted into it.
                open.reset();
            }
        } else if (!open) {
            return Error{"a content line outside BEGIN:VCARD and END:VCARD"};
        } else if (nested == 0) {
            open->properties.push_back(std::move(property));
        }
    }
    if (open) {
        return Error{"a card has no END:VCARD"};
    }
    if (cards.empty()) {
        return Error{"the file holds no vCard"};
    }
    return cards;
}

std::string writeVCard(const VCard& card) {
    std::string out = "BEGIN:VCARD\r\n";
    // A card read as 3.0 carries its own VERSION line and is written back under that version,
    // which fits its values, as these are not converted.
    if (!card.first("VERSION")) {
        out += "VERSION:4.0\r\n";
    }
    for (const VCardProperty& property : card.properties) {
        std::string line = property.group.empty() ? "" : property.group + ".";
        line += property.name;
        for (const auto& [name, value] : property.parameters) {
            line += ";" + name;
            // A quote or a line break cannot stand inside a parameter value.
            std::string safe;
            for (char c : value) {
                if (c != '"' && c != '\r' && c != '\n') {
                    safe += c;
                }
            }
            if (!safe.empty()) {
                line += "=" + (needsQuotes(safe) ? "\"" + safe + "\"" : safe);
            }
        }
        // A value never holds a raw line break: it would end the line.
        std::string value = property.value;
        std::replace(value.begin(), value.end(), '\r', ' ');
        std::replace(value.begin(), value.end(), '\n', ' ');
        // Folding comes last because the group, name and parameters count towards the line width
        // as well.
        appendFolded(out, line + ":" + value);
    }
    return out + "END:VCARD\r\n";
}

}  // namespace tessera
