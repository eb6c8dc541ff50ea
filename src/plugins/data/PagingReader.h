#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessera {

// Where a file object's paging reader stands. All three start at 0 and change only by
// reading.
struct ReaderState {
    // The byte offset at which the next chunk starts.
    int32_t offset = 0;
    // The byte length of the last chunk taken from the file.
    int32_t currentLength = 0;
    // The position as last published to the page.
    int32_t OS_offset = 0;
};

enum class ReaderDirection { Previous = 0, Next = 1, Percent = 2 };

// Reads the chunk of about len bytes that follows (Next), precedes (Previous) or starts
// at the already placed offset (Percent) from a UTF-8 text file and returns it as page
// text: line feeds become "<br/>&nbsp;&nbsp;", carriage returns and NULs drop out. A chunk
// boundary that would cut a multi-byte character is moved so that every chunk decodes.
// No value when there is nothing to read. Only the bytes of the chunk are ever read, so
// files of any size can be paged through.
std::optional<std::string> readFilp(const std::string& path, ReaderState& state,
                                    ReaderDirection direction, int len);

// Places the reader at percent of the file's size (rounded down) and publishes that
// position, then reads as readFilp(Percent) does.
std::optional<std::string> readPercent(const std::string& path, ReaderState& state, int percent,
                                       int len);

}  // namespace tessera
