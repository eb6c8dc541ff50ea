#pragma once

#include <optional>
#include <string>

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

// The page a window is opened with, as decoded from what the opening page gave.
struct WindowContent {
    enum class Kind {
        // No page was given: the window only comes to the front.
        Front,
        // A page was given that cannot be loaded (an unknown source, an address that
        // does not resolve): the window is opened and nothing more happens.
        Unreadable,
        // A page address, resolved against the opening page.
        Address,
        // Page text, with the opening page's address as its base.
        Text,
    };
    Kind kind = Kind::Front;
    // The address or the page text.
    std::string page;
    // The base address of page text.
    std::string baseUrl;
};

}  // namespace tessera
