#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessera {

// Where the page of a window, sibling view or popover comes from. Pages name the source
// by number (the values below).
enum class PageSource : int {
    Url = 0,             // a page address, resolved against the calling page
    Text = 1,            // page text, with the calling page's address as base
    ObfuscatedFile = 2,  // a page file of an obfuscated widget, deciphered
};

// The source a page names by its number; no value for other numbers.
inline std::optional<PageSource> pageSourceFromId(int id) {
    switch (id) {
        case 0:
        case 1:
        case 2:
            return static_cast<PageSource>(id);
        default:
            return std::nullopt;
    }
}

// The flags a window is opened with; pages pass their sum.
enum class OpenFlags : int {
    None = 0,
    // The window tells the opening view's window the address of every page it loads.
    OAuth = 1,
    // A page of an obfuscated widget is deciphered.
    Decipher = 2,
    // The page is loaded even when the window shows it already.
    AlwaysLoad = 4,
};

constexpr OpenFlags operator|(OpenFlags a, OpenFlags b) {
    return static_cast<OpenFlags>(static_cast<int>(a) | static_cast<int>(b));
}

constexpr bool hasFlag(OpenFlags flags, OpenFlags flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

// The flags of a page's sum; bits without a meaning are dropped.
constexpr OpenFlags openFlagsFromSum(int sum) {
    return static_cast<OpenFlags>(
        sum & static_cast<int>(OpenFlags::OAuth | OpenFlags::Decipher | OpenFlags::AlwaysLoad));
}

// The edge of its window a sibling view spans. Pages name it by number (the values
// below, which are also the sibling views' view types).
enum class SiblingSide : int { Top = 1, Bottom = 2 };

inline std::optional<SiblingSide> siblingSideFromId(int id) {
    switch (id) {
        case 1:
        case 2:
            return static_cast<SiblingSide>(id);
        default:
            return std::nullopt;
    }
}

// A page for a window, sibling view or popover, as decoded from what the calling page
// gave: addresses are resolved against the calling page, page text takes its address as
// base.
struct PageContent {
    enum class Kind {
        // No page was given.
        None,
        // A page was given that cannot be loaded (an unknown source, an address that does
        // not resolve): nothing is loaded.
        Unreadable,
        // A page address.
        Address,
        // Page text, with baseUrl as its base.
        Text,
        // A page file of an obfuscated widget at the address, deciphered, followed by the
        // appended text and loaded with its own address as base.
        ObfuscatedFile,
    };

    static PageContent none() { return {}; }
    static PageContent unreadable() { return {Kind::Unreadable, {}, {}, {}}; }
    static PageContent address(std::string url) { return {Kind::Address, std::move(url), {}, {}}; }
    static PageContent text(std::string html, std::string baseUrl) {
        return {Kind::Text, std::move(html), std::move(baseUrl), {}};
    }
    static PageContent obfuscatedFile(std::string url, std::string appendText) {
        return {Kind::ObfuscatedFile, std::move(url), {}, std::move(appendText)};
    }

    Kind kind = Kind::None;
    // The address or the page text.
    std::string page;
    std::string baseUrl;
    std::string appendText;
};

}  // namespace tessera
