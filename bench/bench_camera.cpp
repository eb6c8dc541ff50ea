// The camera pipelines against their parts alone, measured in one run:
//
//   bench scanner.ratio   frames per second the scanner's pipeline scans at 640x480 (frames
//                         of an interleaved 2 of 5 picture, which the scanner does not read,
//                         so every frame is scanned whole), divided by the frames per second
//                         zbar_scan_image scans of the same frame in a loop (goal >= 0.8).
//   bench preview.ratio   preview frames per second the photo screen's pipeline hands to a
//                         GTK texture in a window at 640x480, divided by the frames per
//                         second of the same pipeline into fakesink, both following the
//                         clock of a test source of 1,000 frames a second (goal >= 0.9).
//
// Each side runs for a fixed time (or a fixed number of frames) and keeps the best of its
// rounds, so other load on the machine treats them alike.
#include <gst/gst.h>
#include <gtk/gtk.h>
#include <zbar.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backends/gtk/CaptureWindow.h"
#include "backends/gtk/GstCameraPipeline.h"
#include "backends/gtk/GstCapture.h"

using namespace tessera;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 3;
constexpr double kScanSeconds = 2.0;
constexpr int kPreviewFrames = 600;

std::string codePicture() {
    return std::string(TESSERA_SOURCE_DIR) + "/tests/fixtures/codes/i25.png";
}

// A live source of the picture at 640x480, as fast as the pipeline takes frames.
std::string pictureSource() {
    return "filesrc location=" + codePicture() +
           " ! pngdec ! videoconvert ! videoscale ! video/x-raw,width=640,height=480 ! "
           "imagefreeze is-live=true ! video/x-raw,framerate=2000/1";
}

void runLoopFor(double seconds) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_timeout_add(
        static_cast<guint>(seconds * 1000),
        [](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
}

double pipelineScansPerSecond() {
    gtk::GstCameraPipeline pipeline(gtk::GstCapture::scannerPipeline(pictureSource()), {});
    std::string reason;
    if (!pipeline.start(&reason)) {
        std::fprintf(stderr, "the scanner pipeline does not start: %s\n", reason.c_str());
        return 0;
    }
    runLoopFor(0.3);  // past the start
    uint64_t before = pipeline.framesScanned();
    Clock::time_point start = Clock::now();
    runLoopFor(kScanSeconds);
    uint64_t scanned = pipeline.framesScanned() - before;
    return scanned / std::chrono::duration<double>(Clock::now() - start).count();
}

// The GRAY8 frame the pipeline scans, taken once.
std::vector<unsigned char> grayFrame() {
    GstElement* pipeline = gst_parse_launch(
        ("filesrc location=" + codePicture() +
         " ! pngdec ! videoconvert ! videoscale ! video/x-raw,width=640,height=480 ! "
         "videoconvert ! video/x-raw,format=GRAY8 ! fakesink name=sink signal-handoffs=true")
            .c_str(),
        nullptr);
    std::vector<unsigned char> frame;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_signal_connect(sink, "handoff",
                     G_CALLBACK(+[](GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
                         auto* frame = static_cast<std::vector<unsigned char>*>(data);
                         GstMapInfo map;
                         if (frame->empty() && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                             frame->assign(map.data, map.data + map.size);
                             gst_buffer_unmap(buffer, &map);
                         }
                     }),
                     &frame);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (end) {
        gst_message_unref(end);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return frame;
}

double loopScansPerSecond(const std::vector<unsigned char>& frame) {
    using namespace zbar;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_ENABLE, 0);
    uint64_t scanned = 0;
    Clock::time_point start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < kScanSeconds) {
        zbar_image_t* image = zbar_image_create();
        zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar_image_set_size(image, 640, 480);
        zbar_image_set_data(image, frame.data(), frame.size(), nullptr);
        zbar_scan_image(scanner, image);
        zbar_image_destroy(image);
        ++scanned;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    zbar_image_scanner_destroy(scanner);
    return scanned / seconds;
}

std::string testSource() {
    return "videotestsrc num-buffers=" + std::to_string(kPreviewFrames) +
           " ! video/x-raw,width=640,height=480,framerate=1000/1";
}

// The photo screen's pipeline, its frames drawn into a capture screen's window.
double previewFramesPerSecond() {
    gtk::CaptureWindow window(nullptr, nullptr, "bench", {}, [] {});
    window.present();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    gtk::GstCameraPipeline pipeline(
        gtk::GstCapture::previewPipeline(testSource()),
        {.frame = [&window](GdkTexture* frame) { window.showFrame(frame); },
         .failed = [loop](const std::string&) { g_main_loop_quit(loop); },
         .ended = [loop] { g_main_loop_quit(loop); },
         .scanned = {}});
    Clock::time_point start = Clock::now();
    std::string reason;
    if (!pipeline.start(&reason)) {
        std::fprintf(stderr, "the preview pipeline does not start: %s\n", reason.c_str());
        g_main_loop_unref(loop);
        return 0;
    }
    g_main_loop_run(loop);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    g_main_loop_unref(loop);
    return pipeline.framesShown() / seconds;
}

// The same pipeline with fakesink in place of the appsink.
double fakesinkFramesPerSecond() {
    std::string description = gtk::GstCapture::previewPipeline(testSource());
    // Synchronised to the clock like the appsink, so both sides see the source's pace.
    description = description.substr(0, description.find("appsink")) + "fakesink sync=true";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    Clock::time_point start = Clock::now();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 60 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (end) {
        gst_message_unref(end);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return kPreviewFrames / seconds;
}

}  // namespace

int main() {
    gst_init(nullptr, nullptr);
    gtk_init();

    std::vector<unsigned char> frame = grayFrame();
    if (frame.size() != 640u * 480u) {
        std::fprintf(stderr, "no frame of the picture\n");
        return 1;
    }
    double pipelineBest = 0;
    double loopBest = 0;
    for (int round = 0; round < kRounds; ++round) {
        pipelineBest = std::max(pipelineBest, pipelineScansPerSecond());
        loopBest = std::max(loopBest, loopScansPerSecond(frame));
    }
    std::printf("bench scanner.pipeline %.1f frames/s\n", pipelineBest);
    std::printf("bench scanner.loop %.1f frames/s\n", loopBest);
    std::printf("bench scanner.ratio %.3f ratio\n", loopBest > 0 ? pipelineBest / loopBest : 0);

    double previewBest = 0;
    double fakesinkBest = 0;
    for (int round = 0; round < kRounds; ++round) {
        previewBest = std::max(previewBest, previewFramesPerSecond());
        fakesinkBest = std::max(fakesinkBest, fakesinkFramesPerSecond());
    }
    std::printf("bench preview.texture %.1f frames/s\n", previewBest);
    std::printf("bench preview.fakesink %.1f frames/s\n", fakesinkBest);
    std::printf("bench preview.ratio %.3f ratio\n",
                fakesinkBest > 0 ? previewBest / fakesinkBest : 0);
    return 0;
}
