#pragma once

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/GstSoundPipeline.h"
#include "backends/gtk/ModalScreens.h"
#include "platform/AudioPlayer.h"

namespace tessera::gtk {

// Where the screens of uexAudio show and what they play through.
struct AudioScreenPlace {
    GtkWindow* parent = nullptr;
    ModalScreens* screens = nullptr;
    std::string audioSink;    // a pipeline fragment; autoaudiosink when empty
    std::string audioSource;  // a pipeline fragment; autoaudiosrc when empty
    // How long a sound may take to become ready (its pipeline is built again once).
    std::chrono::milliseconds prepareLimit = kSoundPrepareLimit;
};

std::unique_ptr<AudioScreen> showPlaylistWindow(const AudioScreenPlace& place,
                                                std::vector<PlaylistRow> rows);
std::unique_ptr<AudioScreen> showRecorderWindow(const AudioScreenPlace& place,
                                                const std::string& target,
                                                RecorderCallbacks callbacks);

}  // namespace tessera::gtk
