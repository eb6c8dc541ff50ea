#pragma once

namespace tessera {

// `tessera keygen FILE [--force]`: writes a settings file with fresh cipher keys.
// argv[0] is the subcommand name. Returns the process exit status.
int runKeygenCommand(int argc, char** argv);

// `tessera pack SRC BUNDLE.app --settings FILE [--encrypt-widgets] [--bridge-script FILE]`:
// lays out an application bundle. argv[0] is the subcommand name.
int runPackCommand(int argc, char** argv);

}  // namespace tessera
