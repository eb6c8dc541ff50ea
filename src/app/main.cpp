/*
 * Picks a subcommand by the first argument and returns that subcommand's result as the exit status
 * of the process. Help and version are answered here on stdout with status 0; a missing or unknown
 * command is reported on stderr with status 2.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "app/DataFiles.h"
#include "app/DesktopEntryCommand.h"
#include "app/NewCommand.h"
#include "app/PackCommand.h"
#include "app/PackageCommand.h"
#include "app/RunCommand.h"
#include "app/devserver/DevServerCommand.h"

namespace {

constexpr const char* kUsage =
    "Usage: tessera COMMAND [arguments]\n"
    "\n"
    "       tessera --version\n"
    "\n"
    "Commands:\n"
    "  new NAME                write a source folder for a new application\n"
    "  run BUNDLE              run an application bundle in a window\n"
    "  run SRC                 pack a source folder and run it (--watch: reload on change)\n"
    "  pack SRC BUNDLE.app     lay out and encrypt a bundle from a source folder\n"
    "  package BUNDLE.app --deb  build a Debian package of one application\n"
    "  keygen FILE             write a settings file with fresh keys\n"
    "  dev-server --port N     run a platform server for development\n"
    "  install-desktop-entry BUNDLE\n"
    "                          register the bundle's URL schemes with the desktop\n"
    "\n"
    "Run 'tessera COMMAND --help' for the options of a command.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("tessera: no command given (see tessera --help)\n", stderr);
        return 2;
    }
    // Only the first argument is examined, so "tessera run --help" goes on to the run command,
    // which receives the --help itself.
    std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version" || command == "-V") {
        std::printf("tessera %s\n", tessera::app::runnerVersion());
        return 0;
    }
    // Each command gets the arguments shifted by one, so that its argv[0] is its own name.
    // "tessera dev-server --port 0" arrives here with argc 4 and is passed on with argc 3 and argv
    // {"dev-server", "--port", "0"}; a command can therefore parse from index 1.
    if (command == "new") {
        return tessera::app::runNewCommand(argc - 1, argv + 1);
    }
    if (command == "run") {
        return tessera::app::runRunCommand(argc - 1, argv + 1);
    }
    if (command == "pack") {
        return tessera::runPackCommand(argc - 1, argv + 1);
    }
    if (command == "package") {
        return tessera::app::runPackageCommand(argc - 1, argv + 1);
    }
    if (command == "dev-server") {
        return tessera::runDevServerCommand(argc - 1, argv + 1);
    }
    if (command == "install-desktop-entry") {
        return tessera::app::runDesktopEntryCommand(argc - 1, argv + 1);
    }
    if (command == "keygen") {
        return tessera::runKeygenCommand(argc - 1, argv + 1);
    }
    // Reached only when no branch above has returned, so a new command needs its own branch before
    // this line as well as an entry in kUsage.
    std::fprintf(stderr, "tessera: unknown command '%s' (see tessera --help)\n", command.c_str());
    return 2;
}
