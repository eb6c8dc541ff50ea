#pragma once

namespace tessera {

// `tessera dev-server [--port N] [--host ADDRESS] [--settings FILE] [--tessera-id ID]
// [--update APPID=VERSION[,URL[,SIZE[,NAME]]]] [--fail MODE] [--slow-ms N]`: runs the
// development platform server until interrupted. argv[0] is the subcommand name.
// Returns the process exit status.
int runDevServerCommand(int argc, char** argv);

}  // namespace tessera
