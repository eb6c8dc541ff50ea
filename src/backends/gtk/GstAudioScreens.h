#pragma once

#include <gst/gst.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/gtk/ModalScreens.h"
#include "platform/AudioPlayer.h"

namespace tessera::gtk {

// Where the screens of uexAudio show and what they play through.
struct AudioScreenPlace {
    GtkWindow* parent = nullptr;
    ModalScreens* screens = nullptr;
    std::string audioSink;    // a pipeline fragment; autoaudiosink when empty
    std::string audioSource;  // a pipeline fragment; autoaudiosrc when empty
};

std::unique_ptr<AudioScreen> showPlaylistWindow(const AudioScreenPlace& place,
                                                std::vector<PlaylistRow> rows);
std::unique_ptr<AudioScreen> showRecorderWindow(const AudioScreenPlace& place,
                                                const std::string& target,
                                                RecorderCallbacks callbacks);

// A playbin for a local file to the sink fragment, pictures dropped; null when none
// can be made.
GstElement* makeSoundPlaybin(const std::string& file, const std::string& audioSink);

}  // namespace tessera::gtk
