/*
 * Presents a list of memory blocks and files as one GInputStream, so a request body can be sent
 * without loading its files. A C++ reader keeps the position and the one open descriptor, while a
 * small GObject class owns that reader and routes GIO's virtual calls to it. Synchronous and
 * asynchronous reads end in the same reader function, so both advance the same position. The
 * position only moves forward, and the reader must be attached before the first read or close.
 */
#include "backends/soup/SegmentedInputStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tessera::soup {

// Errors in this domain carry the errno value as their code, or 0 when a file ended early. The
// HTTP client tells file failures from network ones by this domain.
GQuark bodyFileErrorQuark() {
    return g_quark_from_static_string("tessera-body-file-error");
}

namespace {

struct SegmentReader {
    std::vector<BodySegment> segments;
    size_t index = 0;     // the segment being read
    uint64_t offset = 0;  // bytes of it already read
    int fd = -1;

    ~SegmentReader() { closeFile(); }

    // Resetting fd makes repeated calls harmless, as when a stream is closed and then finalized,
    // and makes the next file segment open its own file.
    void closeFile() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // Reads up to count bytes; 0 at the end of the body, -1 with the error set.
    gssize read(char* buffer, gsize count, GError** error) {
        while (index < segments.size()) {
            const BodySegment& segment = segments[index];
            uint64_t left = segment.size() - offset;
            // Empty segments are skipped here too, without opening their file, because returning 0
            // would signal the end of the whole body.
            if (left == 0) {
                closeFile();
                ++index;
                offset = 0;
                continue;
            }
            // A read never crosses a segment boundary: with 10 bytes in memory before a 1000-byte
            // file, a 4096-byte request returns 10 and the next returns at most 1000. This also
            // keeps offset within size(), so the unsigned subtraction above cannot wrap.
            gsize wanted = static_cast<gsize>(std::min<uint64_t>(left, count));
            if (segment.filePath.empty()) {
                std::memcpy(buffer, segment.bytes.data() + offset, wanted);
                offset += wanted;
                return static_cast<gssize>(wanted);
            }
            if (fd < 0) {
                fd = ::open(segment.filePath.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) {
                    // Saved at once, since later calls may overwrite errno.
                    int code = errno;
                    g_set_error(error, bodyFileErrorQuark(), code,
                                "a file of the body cannot be opened: %s", g_strerror(code));
                    return -1;
                }
            }
            ssize_t got;
            do {
                got = ::read(fd, buffer, wanted);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                int code = errno;
                g_set_error(error, bodyFileErrorQuark(), code,
                            "a file of the body cannot be read: %s", g_strerror(code));
                return -1;
            }
            if (got == 0) {
                g_set_error_literal(error, bodyFileErrorQuark(), 0,
                                    "a file of the body got shorter while it was sent");
                return -1;
            }
            // A read may deliver less than wanted; advancing by the actual count lets the next
            // call continue from there.
            offset += static_cast<uint64_t>(got);
            return got;
        }
        return 0;
    }
};

}  // namespace

}  // namespace tessera::soup

extern "C" {

// The parent instance must come first for GObject's casts to work. GObject runs no C++
// constructors or destructors on this memory, hence an owned raw pointer instead of a smart one.
typedef struct {
    GInputStream parent;
    tessera::soup::SegmentReader* reader;
} TesseraSegmentedStream;

typedef struct {
    GInputStreamClass parent_class;
} TesseraSegmentedStreamClass;

G_DEFINE_TYPE(TesseraSegmentedStream, tessera_segmented_stream, G_TYPE_INPUT_STREAM)

static void tessera_segmented_stream_init(TesseraSegmentedStream* stream) {
    stream->reader = nullptr;
}

static void tessera_segmented_stream_finalize(GObject* object) {
    auto* stream = reinterpret_cast<TesseraSegmentedStream*>(object);
    // GInputStream closes an unclosed stream during dispose, which runs before finalize, so the
    // close function still finds its reader.
    delete stream->reader;
    stream->reader = nullptr;
    G_OBJECT_CLASS(tessera_segmented_stream_parent_class)->finalize(object);
}

static gssize tessera_segmented_stream_read(GInputStream* input, void* buffer, gsize count,
                                            GCancellable* cancellable, GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) {
        return -1;
    }
    auto* stream = reinterpret_cast<TesseraSegmentedStream*>(input);
    return stream->reader->read(static_cast<char*>(buffer), count, error);
}

static gboolean tessera_segmented_stream_close(GInputStream* input, GCancellable*, GError**) {
    reinterpret_cast<TesseraSegmentedStream*>(input)->reader->closeFile();
    return TRUE;
}

// Reads from local files are short; doing them at once and reporting on the next turn of
// the caller's context keeps everything on that context (no thread, unlike GIO's default).
static void tessera_segmented_stream_read_async(GInputStream* input, void* buffer, gsize count, int,
                                                GCancellable* cancellable,
                                                GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(input, cancellable, callback, data);
    GError* error = nullptr;
    gssize read = tessera_segmented_stream_read(input, buffer, count, cancellable, &error);
    if (read < 0) {
        // The task takes ownership of the error, so it is not freed here.
        g_task_return_error(task, error);
    } else {
        g_task_return_int(task, read);
    }
    // A task with a result still to report keeps its own reference until the callback has run.
    g_object_unref(task);
}

static gssize tessera_segmented_stream_read_finish(GInputStream*, GAsyncResult* result,
                                                   GError** error) {
    return g_task_propagate_int(G_TASK(result), error);
}

static void tessera_segmented_stream_class_init(TesseraSegmentedStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = tessera_segmented_stream_finalize;
    GInputStreamClass* input = G_INPUT_STREAM_CLASS(klass);
    input->read_fn = tessera_segmented_stream_read;
    input->close_fn = tessera_segmented_stream_close;
    // These two are replaced together, because the finish function must unpack the GTask made by
    // this class's asynchronous read.
    input->read_async = tessera_segmented_stream_read_async;
    input->read_finish = tessera_segmented_stream_read_finish;
}

}  // extern "C"

namespace tessera::soup {

GInputStream* newSegmentedInputStream(std::vector<BodySegment> segments) {
    auto* stream = static_cast<TesseraSegmentedStream*>(
        g_object_new(tessera_segmented_stream_get_type(), nullptr));
    // Index, offset and fd keep their defaults, so reading starts at the first segment with no
    // file open.
    stream->reader = new SegmentReader{std::move(segments)};
    return G_INPUT_STREAM(stream);
}

}  // namespace tessera::soup
