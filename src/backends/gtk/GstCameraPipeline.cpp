/*
 * Runs a GStreamer camera pipeline, shows its preview frames as textures and looks for a barcode
 * in its scan frames. Preview samples arrive on a streaming thread, which keeps the newest and
 * posts a turn of the main loop to show it. Scan samples go through a one-frame slot to a worker
 * thread running zbar, and the first code found is posted to the main loop. Errors and the end of
 * the stream come through a bus watch. The threads meet in Shared, which posted work keeps alive;
 * stop() silences the bus, the streaming threads and the worker in that order before it releases
 * the pipeline.
 */
#include "backends/gtk/GstCameraPipeline.h"
#include "util/GLibLifetime.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <zbar.h>

#include <cstring>
#include <utility>

namespace tessera::gtk {

// What the streaming threads, the worker and the main thread share. `alive` is set and
// read on the main thread only: posted work tests it before touching the pipeline object.
struct GstCameraPipeline::Shared {
    // A raw pointer that is not cleared when the pipeline object goes, so posted work may follow
    // it only while `alive` is true.
    GstCameraPipeline* owner = nullptr;
    bool alive = true;

    // Guards the two samples and the plain flags below; the atomics are also used without it.
    mutable std::mutex mutex;
    GstSample* newest = nullptr;  // the newest preview frame
    bool showPosted = false;      // a turn of the main loop will show `newest`

    std::condition_variable wake;
    // A slot for one frame, holding a reference. The scan sink fills it and the worker empties it.
    GstSample* toScan = nullptr;
    bool scanning = false;
    bool stopping = false;
    // Set with the first code found and never reset: later frames are then dropped and no second
    // code is reported.
    std::atomic<bool> reported{false};
    std::atomic<uint64_t> scanned{0};

    // Posted work may hold the last reference to this, so leftover samples are released here and
    // not in stop().
    ~Shared() {
        if (newest) {
            gst_sample_unref(newest);
        }
        if (toScan) {
            gst_sample_unref(toScan);
        }
    }
};

namespace {

// Lives on the heap because the map info has to last as long as the texture reads the memory, and
// the same info is needed to unmap it.
struct MappedFrame {
    GstBuffer* buffer;
    GstMapInfo map;
};

void unmapFrame(gpointer data) {
    auto* frame = static_cast<MappedFrame*>(data);
    gst_buffer_unmap(frame->buffer, &frame->map);
    gst_buffer_unref(frame->buffer);
    delete frame;
}

// The frame as a texture that shares the buffer's memory; `info` is that of its caps.
GdkTexture* textureOf(GstSample* sample, const GstVideoInfo& info) {
    // The frame takes its own buffer reference, since the caller releases the sample while the
    // texture is still in use.
    auto* frame = new MappedFrame{gst_buffer_ref(gst_sample_get_buffer(sample)), {}};
    if (!gst_buffer_map(frame->buffer, &frame->map, GST_MAP_READ)) {
        gst_buffer_unref(frame->buffer);
        delete frame;
        return nullptr;
    }
    // From here the bytes own the frame and unmapFrame runs when their last reference goes. The
    // texture holds one, so the memory stays mapped for as long as the texture lives.
    GBytes* bytes = g_bytes_new_with_free_func(frame->map.data, frame->map.size, unmapFrame, frame);
    // The stride is passed because GStreamer pads RGB rows to four bytes by default: 5 pixels take
    // 15 bytes but the next row starts at 16.
    GdkTexture* texture =
        gdk_memory_texture_new(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                               GDK_MEMORY_R8G8B8, bytes, GST_VIDEO_INFO_PLANE_STRIDE(&info, 0));
    g_bytes_unref(bytes);
    return texture;
}

}  // namespace

// The description is parsed only in start(), which can then report a bad one as a reason.
GstCameraPipeline::GstCameraPipeline(std::string description, Callbacks callbacks)
    : description_(std::move(description)),
      callbacks_(std::move(callbacks)),
      shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

// For a pipeline already built: start() skips the parsing and uses the given preview sink instead
// of looking one up by name. Both elements are referenced here and released in stop().
GstCameraPipeline::GstCameraPipeline(GstElement* pipeline, GstElement* preview, Callbacks callbacks)
    : callbacks_(std::move(callbacks)),
      shared_(std::make_shared<Shared>()),
      pipeline_(GST_ELEMENT(gst_object_ref_sink(pipeline))),
      preview_(GST_ELEMENT(gst_object_ref(preview))) {
    shared_->owner = this;
}

GstCameraPipeline::~GstCameraPipeline() {
    // Cleared before anything is torn down, so that showings and codes still queued in the main
    // loop do nothing when their turn comes.
    shared_->alive = false;
    stop();
    gst_caps_replace(&previewCaps_, nullptr);
}

bool GstCameraPipeline::start(std::string* reason) {
    GError* error = nullptr;
    if (!pipeline_) {
        pipeline_ = gst_parse_launch(description_.c_str(), &error);
        if (pipeline_) {
            gst_object_ref_sink(pipeline_);
        }
    }
    // The parser can return a pipeline and an error together for a description it understood only
    // in part. That counts as failure too, and the partial pipeline is released.
    if (!pipeline_ || error) {
        if (reason) {
            *reason = error ? error->message : "the pipeline cannot be built";
        }
        g_clear_error(&error);
        if (pipeline_) {
            gst_object_unref(pipeline_);
            pipeline_ = nullptr;
        }
        return false;
    }
    // Either way this yields a reference of our own, so the single unref below fits both cases.
    GstElement* preview = preview_ ? GST_ELEMENT(gst_object_ref(preview_))
                                   : gst_bin_get_by_name(GST_BIN(pipeline_), "preview");
    if (preview) {
        GstAppSinkCallbacks sinkCallbacks = {};
        sinkCallbacks.new_sample = [](GstAppSink* sink, gpointer data) {
            return onPreviewSample(GST_ELEMENT(sink), data);
        };
        // The streaming thread gets a raw pointer to this object. That holds because stop() brings
        // the pipeline to NULL, which ends the streaming threads, before the object goes.
        gst_app_sink_set_callbacks(GST_APP_SINK(preview), &sinkCallbacks, this, nullptr);
        gst_object_unref(preview);
    }
    if (GstElement* scan = gst_bin_get_by_name(GST_BIN(pipeline_), "scan")) {
        GstAppSinkCallbacks sinkCallbacks = {};
        sinkCallbacks.new_sample = [](GstAppSink* sink, gpointer data) {
            return onScanSample(GST_ELEMENT(sink), data);
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(scan), &sinkCallbacks, shared_.get(), nullptr);
        gst_object_unref(scan);
        // The worker exists only when the pipeline has a "scan" sink. It sleeps until the first
        // sample arrives.
        worker_ = std::thread([this] { scanLoop(); });
    }
    GstBus* bus = gst_element_get_bus(pipeline_);
    busWatch_ = gst_bus_add_watch(bus, &GstCameraPipeline::onBusMessage, this);
    gst_object_unref(bus);
    // Only an immediate refusal shows here. A start that is still under way counts as success, and
    // a later failure arrives as a bus error through the `failed` callback.
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        if (reason) {
            *reason = "the camera does not start";
        }
        // Also removes the bus watch, so the failure returned here is not reported a second time
        // through the callback.
        stop();
        return false;
    }
    return true;
}

// The end goes into the branches named for it, so that a source that never ends by itself
// (a frozen picture, a live camera that ignores the event) cannot keep the file open;
// a pipeline without such branches asks its sources.
void GstCameraPipeline::finish() {
    // Does nothing before start() or after stop(). Otherwise it returns at once, and `ended` is
    // called when the end has reached all the sinks.
    if (!pipeline_) {
        return;
    }
    bool sent = false;
    for (const char* name : {"previewin", "recordin", "audioin"}) {
        if (GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline_), name)) {
            if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
                // The pad takes ownership of the event, so each branch needs a new one.
                gst_pad_send_event(pad, gst_event_new_eos());
                gst_object_unref(pad);
                sent = true;
            }
            gst_object_unref(element);
        }
    }
    if (!sent) {
        gst_element_send_event(pipeline_, gst_event_new_eos());
    }
}

void GstCameraPipeline::stop() {
    // The watch goes first, so no callback is called for messages that the shutdown itself causes.
    // Each handle is cleared once released, which lets the destructor call this after an earlier
    // stop.
    if (busWatch_) {
        g_source_remove(busWatch_);
        busWatch_ = 0;
    }
    if (pipeline_) {
        // Returning to NULL ends the streaming threads, so from here no sample callback runs and
        // nothing more is put in the scan slot.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    if (worker_.joinable()) {
        {
            // Set under the mutex: otherwise the worker could test the flag, miss the notification
            // and then sleep for good, and join() would not return.
            std::lock_guard lock(shared_->mutex);
            shared_->stopping = true;
        }
        shared_->wake.notify_all();
        // Waits for a scan in progress to finish.
        worker_.join();
    }
    if (pipeline_) {
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    if (preview_) {
        gst_object_unref(preview_);
        preview_ = nullptr;
    }
}

uint64_t GstCameraPipeline::framesScanned() const {
    return shared_->scanned;
}

// Gives a copy of the newest preview frame, or nothing when none has arrived or it cannot be read.
// The frame is kept in Shared, so this still works after stop().
std::optional<PixelImage> GstCameraPipeline::lastFrame() const {
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->newest) {
            // Only a reference is taken under the lock; the pixels are copied outside it, so the
            // streaming thread is not held up.
            sample = gst_sample_ref(shared_->newest);
        }
    }
    if (!sample) {
        return std::nullopt;
    }
    std::optional<PixelImage> image;
    GstVideoInfo info;
    GstMapInfo map;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        PixelImage frame;
        frame.width = GST_VIDEO_INFO_WIDTH(&info);
        frame.height = GST_VIDEO_INFO_HEIGHT(&info);
        frame.stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
        // Copies the buffer with its row padding, so rows have to be found by stride and not by
        // width.
        frame.rgb.assign(map.data, map.data + map.size);
        gst_buffer_unmap(buffer, &map);
        image = std::move(frame);
    }
    gst_sample_unref(sample);
    return image;
}

// Streaming thread: keeps the newest frame and posts one showing at a time.
GstFlowReturn GstCameraPipeline::onPreviewSample(GstElement* sink, gpointer data) {
    auto* self = static_cast<GstCameraPipeline*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    // The sink returns null when it is stopping or at its end, which is no error.
    if (!sample) {
        return GST_FLOW_OK;
    }
    // The posted work needs its own share of the state, as it may run after the pipeline object is
    // gone.
    std::shared_ptr<Shared> shared = self->shared_;
    bool post = false;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->newest) {
            gst_sample_unref(shared->newest);
        }
        shared->newest = sample;
        // If three frames arrive before the main loop turns, the first posts the showing, the
        // others only replace `newest`, and the third is the one shown.
        post = !shared->showPosted;
        shared->showPosted = true;
    }
    if (post) {
        // From the streaming thread to the main loop (the global default context).
        runSoon(
            [shared] {
                if (shared->alive) {
                    shared->owner->showNewest();
                }
            },
            G_PRIORITY_DEFAULT, nullptr);
    }
    return GST_FLOW_OK;
}

void GstCameraPipeline::showNewest() {
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(shared_->mutex);
        // Cleared before the frame is shown, so a frame that arrives meanwhile posts a turn of its
        // own.
        shared_->showPosted = false;
        if (shared_->newest) {
            sample = gst_sample_ref(shared_->newest);
        }
    }
    if (!sample) {
        return;
    }
    // The caps change seldom; reading them for every frame costs more than the frame.
    GstCaps* caps = gst_sample_get_caps(sample);
    // Comparing pointers is enough because previewCaps_ holds a reference: its address cannot be
    // reused for other caps while it is remembered.
    if (caps != previewCaps_) {
        if (!caps || !gst_video_info_from_caps(&previewInfo_, caps)) {
            gst_sample_unref(sample);
            return;
        }
        gst_caps_replace(&previewCaps_, caps);
    }
    GdkTexture* texture = textureOf(sample, previewInfo_);
    gst_sample_unref(sample);
    if (!texture) {
        return;
    }
    ++framesShown_;
    if (callbacks_.frame) {
        // The callback is called through a copy because it may destroy this object; after it only
        // the local texture is touched.
        std::function<void(GdkTexture*)> frame = callbacks_.frame;
        frame(texture);
    }
    // Drops the reference made here. A receiver that wants to keep the texture has to take its
    // own.
    g_object_unref(texture);
}

// Streaming thread: hands the frame to the worker.
GstFlowReturn GstCameraPipeline::onScanSample(GstElement* sink, gpointer data) {
    auto* shared = static_cast<Shared*>(data);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) {
        return GST_FLOW_OK;
    }
    {
        std::lock_guard lock(shared->mutex);
        // The sample is pulled before this test, so the sink's queue goes on emptying after a code
        // was reported.
        if (shared->reported) {
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        }
        // Frames that arrive while one is scanned are dropped but for the newest, which
        // waits, so the worker never waits for the camera while frames come faster.
        if (shared->toScan) {
            gst_sample_unref(shared->toScan);
        }
        shared->toScan = sample;
    }
    shared->wake.notify_one();
    return GST_FLOW_OK;
}

// Worker thread: zbar at its defaults but for interleaved 2 of 5, which is off.
void GstCameraPipeline::scanLoop() {
    using namespace zbar;  // the C interface, which the header puts in a namespace for C++
    std::shared_ptr<Shared> shared = shared_;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_ENABLE, 0);
    for (;;) {
        GstSample* sample = nullptr;
        {
            std::unique_lock lock(shared->mutex);
            // The condition also covers false wakeups and a frame that arrived before the wait
            // began. Stopping is tested first below, so a frame still in the slot is left for
            // Shared to release.
            shared->wake.wait(lock, [&] { return shared->stopping || shared->toScan; });
            if (shared->stopping) {
                break;
            }
            // Taking the sample out empties the slot and makes the worker its owner, so the scan
            // can run without the lock.
            sample = std::exchange(shared->toScan, nullptr);
            shared->scanning = true;
        }
        std::optional<ScannedCode> found;
        GstVideoInfo info;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
            gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int width = GST_VIDEO_INFO_WIDTH(&info);
            const int height = GST_VIDEO_INFO_HEIGHT(&info);
            const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            // zbar wants rows without padding.
            std::string gray;
            const unsigned char* pixels = map.data;
            // A gray frame 642 pixels wide has rows 644 bytes apart by default: each row is copied
            // from a multiple of 644 to a multiple of 642. When the two are equal, zbar reads the
            // mapped buffer directly.
            if (stride != width) {
                gray.resize(static_cast<size_t>(width) * height);
                for (int row = 0; row < height; ++row) {
                    std::memcpy(gray.data() + static_cast<size_t>(row) * width,
                                map.data + static_cast<size_t>(row) * stride, width);
                }
                pixels = reinterpret_cast<const unsigned char*>(gray.data());
            }
            zbar_image_t* image = zbar_image_create();
            zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
            zbar_image_set_size(image, width, height);
            // Without a cleanup handler zbar does not own the pixels, so they have to stay valid
            // until the image is destroyed.
            zbar_image_set_data(image, pixels, static_cast<unsigned long>(width) * height, nullptr);
            if (zbar_scan_image(scanner, image) > 0) {
                const zbar_symbol_t* symbol = zbar_image_first_symbol(image);
                if (symbol) {
                    ScannedCode code;
                    const char* name = zbar_get_symbol_name(zbar_symbol_get_type(symbol));
                    code.type = name ? name : "";
                    if (const char* data = zbar_symbol_get_data(symbol)) {
                        // Copied by length, since a code may carry zero bytes, and copied now
                        // because the symbol's data belongs to the image.
                        code.data.assign(data, zbar_symbol_get_data_length(symbol));
                    }
                    found = std::move(code);
                }
            }
            zbar_image_destroy(image);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        // Counts each frame taken, also one whose format or memory could not be read.
        ++shared->scanned;
        {
            std::lock_guard lock(shared->mutex);
            shared->scanning = false;
        }
        // `found` is tested first, so a frame without a code does not set the flag. The exchange
        // lets one report through.
        if (found && !shared->reported.exchange(true)) {
            // From the scanning thread to the main loop (the global default context).
            runSoon(
                [shared, code = std::move(*found)]() mutable {
                    if (shared->alive && shared->owner->callbacks_.scanned) {
                        // A copy again, as the receiver may destroy the pipeline when it gets its
                        // code.
                        auto scanned = shared->owner->callbacks_.scanned;
                        scanned(std::move(code));
                    }
                },
                G_PRIORITY_DEFAULT, nullptr);
        }
    }
    zbar_image_scanner_destroy(scanner);
}

// Called from the main loop. Each callback runs through a local copy because it may destroy the
// pipeline, and `self` is not used after it.
gboolean GstCameraPipeline::onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<GstCameraPipeline*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            std::string reason = error ? error->message : "the camera stopped";
            g_clear_error(&error);
            if (self->callbacks_.failed) {
                auto failed = self->callbacks_.failed;
                failed(reason);
            }
            break;
        }
        case GST_MESSAGE_EOS:
            if (self->callbacks_.ended) {
                auto ended = self->callbacks_.ended;
                ended();
            }
            break;
        default:
            break;
    }
    // The watch stays until stop() removes it by its id; removing it here would leave busWatch_
    // naming a source that is gone.
    return G_SOURCE_CONTINUE;
}

}  // namespace tessera::gtk
