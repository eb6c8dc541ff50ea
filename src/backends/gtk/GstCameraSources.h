#pragma once

#include <string>

namespace tessera::gtk {

// Whether the kernel lists a V4L2 capture device of index 0 under `root` (the file
// system's root; tests pass a folder of their own).
bool hasV4l2Camera(const std::string& root);

// The first camera the process's device monitor lists, as a source fragment
// (`pipewiresrc target-object=N` or `v4l2src device=PATH`); empty when there is none.
// The monitor prepares the providers' sources (PipeWire nodes, V4L2 nodes) without
// streaming from them; it starts at the first look and keeps running.
std::string monitoredCameraSource();

}  // namespace tessera::gtk
