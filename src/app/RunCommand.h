#pragma once

namespace tessera::app {

// tessera run BUNDLE [options]: runs an application bundle in a real window.
int runRunCommand(int argc, char** argv);

}  // namespace tessera::app
