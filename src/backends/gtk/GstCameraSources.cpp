#include "backends/gtk/GstCameraSources.h"

#include <gst/gst.h>

namespace tessera::gtk {

namespace {

// The process's video source monitor, started the first time a camera is looked for and
// kept running from then on; nullptr while none could start. Stopping the PipeWire
// provider ends its loop thread while that thread may still be settling the first
// listing, which corrupts the heap now and then; a running monitor also keeps the list
// current for later looks.
GstDeviceMonitor* videoSourceMonitor() {
    static GstDeviceMonitor* started = nullptr;
    if (!started) {
        GstDeviceMonitor* monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        if (gst_device_monitor_start(monitor)) {
            started = monitor;
        } else {
            gst_object_unref(monitor);
        }
    }
    return started;
}

}  // namespace

bool hasV4l2Camera(const std::string& root) {
    std::string folder = root + "/sys/class/video4linux";
    GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
    if (!dir) {
        return false;
    }
    bool found = false;
    while (const char* name = g_dir_read_name(dir)) {
        if (!g_str_has_prefix(name, "video")) {
            continue;
        }
        gchar* index = nullptr;
        std::string path = folder + "/" + name + "/index";
        if (g_file_get_contents(path.c_str(), &index, nullptr, nullptr)) {
            found = g_strstrip(index) == std::string("0");
            g_free(index);
        }
        if (found) {
            break;
        }
    }
    g_dir_close(dir);
    return found;
}

std::string monitoredCameraSource() {
    GstDeviceMonitor* monitor = videoSourceMonitor();
    if (!monitor) {
        return {};
    }
    std::string fragment;
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item && fragment.empty(); item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        GstStructure* properties = gst_device_get_properties(device);
        if (!properties) {
            continue;
        }
        // PipeWire's provider lists nodes with their properties ("pipewire-proplist"),
        // which name the node by its serial; V4L2's name the device file.
        const gchar* api = gst_structure_get_string(properties, "device.api");
        if (gst_structure_has_name(properties, "pipewire-proplist") ||
            g_strcmp0(api, "pipewire") == 0) {
            if (const gchar* serial = gst_structure_get_string(properties, "object.serial")) {
                fragment = std::string("pipewiresrc target-object=") + serial;
            } else {
                guint64 serialNumber = 0;
                if (gst_structure_get_uint64(properties, "object.serial", &serialNumber)) {
                    fragment = "pipewiresrc target-object=" + std::to_string(serialNumber);
                }
            }
        } else if (g_strcmp0(api, "v4l2") == 0) {
            if (const gchar* path = gst_structure_get_string(properties, "device.path")) {
                fragment = std::string("v4l2src device=") + path;
            }
        }
        gst_structure_free(properties);
    }
    g_list_free_full(devices, gst_object_unref);
    return fragment;
}

}  // namespace tessera::gtk
