#include "bridge/Command.h"

#include "util/BUtility.h"
#include "util/NumberText.h"

namespace tessera {

// --- Arguments ------------------------------------------------------------------------

int Arguments::integer(size_t i, int fallback) const {
    return has(i) ? intValue(values_[i]) : fallback;
}

double Arguments::number(size_t i, double fallback) const {
    return has(i) ? doubleValue(values_[i]) : fallback;
}

std::vector<std::string> Arguments::list(size_t i) const {
    std::vector<std::string> items;
    if (!has(i)) {
        return items;
    }
    std::string_view text = values_[i];
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            items.emplace_back(text.substr(start));
            return items;
        }
        items.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// --- Command --------------------------------------------------------------------------

std::vector<std::string> Command::toArray() const {
    std::vector<std::string> array{std::string(kCommandScheme), object, method};
    array.insert(array.end(), arguments.values().begin(), arguments.values().end());
    return array;
}

// --- CommandUrl -----------------------------------------------------------------------

namespace {

// The scheme of a URL text as written, or an empty text when it has none. Only used to
// tell a command that cannot be decoded from a text that is not a command at all.
std::string_view schemeOf(std::string_view url) {
    size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string_view{} : url.substr(0, colon);
}

// The host of a URL as written, up to its path, query or fragment.
std::string_view writtenHostOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view rest = url.substr(start + 3);
    return rest.substr(0, rest.find_first_of("/?#"));
}

}  // namespace

CommandUrl CommandUrl::parse(std::string_view url) {
    CommandUrl parsed;
    if (schemeOf(url) != kCommandScheme) {
        return parsed;
    }
    parsed.writtenName = std::string(writtenHostOf(url));
    std::optional<std::vector<std::string>> array = BUtility::convertToArray(url);
    if (!array) {
        // The scheme is "uex", so the only way to fail is an argument that does not decode.
        parsed.kind = Kind::Undecodable;
        return parsed;
    }
    if (array->size() <= 2) {
        parsed.kind = Kind::Incomplete;
        return parsed;
    }
    parsed.kind = Kind::Command;
    parsed.command.object = std::move((*array)[1]);
    parsed.command.method = std::move((*array)[2]);
    parsed.command.arguments = Arguments(std::vector<std::string>(
        std::make_move_iterator(array->begin() + 3), std::make_move_iterator(array->end())));
    return parsed;
}

}  // namespace tessera
