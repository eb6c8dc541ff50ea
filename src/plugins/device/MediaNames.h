#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

class PageChannel;

// What the camera and the recorder store: each kind has its folder in the widget's data
// folder, its counter file there and its names.
struct MediaKind {
    std::string_view folder;       // "photo"
    std::string_view counterFile;  // "photoCfg.cfg"
    std::string_view prefix;       // "IMG"
    std::string_view extension;    // "JPG"
};

inline constexpr MediaKind kPhotoKind = {"photo", "photoCfg.cfg", "IMG", "JPG"};
inline constexpr MediaKind kMovieKind = {"video", "movieCfg.cfg", "movie_", "MOV"};

// The folder of the kind in the data folder of the page's widget, created with its
// parents when missing; no value when the page has no widget, the widget has no data
// folder, the widget is a plug-in widget (whose folder lies in the read-only bundle), or
// the folder cannot be made.
std::optional<std::string> mediaFolder(const PageChannel& page, const MediaKind& kind);

// The counter's next value from the text of the counter file, or from nothing when it
// could not be read: no file starts at 0; else the number the text begins with (as C's
// atoi reads it, in 64 bits, saturating) plus one, with 9999 wrapping to 0.
int64_t nextCounter(const std::optional<std::string>& counterText);

// The file name for a counter value: IMG0000.JPG to IMG9999.JPG; any other value (a
// counter file edited to hold more, or less than zero) gives the name without a number,
// IMG0000.JPG.
std::string mediaFileName(const MediaKind& kind, int64_t counter);

// getSavename: reads and advances the kind's counter file in the folder (written back
// atomically) and answers the path of the next name.
std::string nextSaveName(const std::string& folder, const MediaKind& kind);

}  // namespace tessera
