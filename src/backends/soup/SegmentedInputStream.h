#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessera::soup {

// One piece of a request body: bytes held in memory, or a file of a known size read from
// disk as the body goes out.
struct BodySegment {
    std::string bytes;
    std::string filePath;  // empty for a piece of bytes
    uint64_t fileSize = 0;

    uint64_t size() const { return filePath.empty() ? bytes.size() : fileSize; }
};

// A GInputStream that reads the segments one after the other: a multipart body is its
// framing in memory around file contents streamed from disk. A file that ends before its
// stated size fails the read (the server was promised that many bytes); one that has
// grown is cut at its stated size. Its asynchronous reads complete on the caller's main
// context and never run on a thread, so libsoup's progress signals stay on that context.
GInputStream* newSegmentedInputStream(std::vector<BodySegment> segments);

// The error domain of failures to read a file of the body.
GQuark bodyFileErrorQuark();

}  // namespace tessera::soup
