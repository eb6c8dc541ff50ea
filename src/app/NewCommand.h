#pragma once

#include <optional>
#include <string>

namespace tessera::app {

// `tessera new NAME [--dir DIR] [--id REVERSE.DNS]`: writes a source folder ready to run
// from the template installed with the runner. argv[0] is the subcommand name. Returns
// the process exit status.
int runNewCommand(int argc, char** argv);

// What is wrong with an application name (letters, digits, '-' and '_', starting with a
// letter, at most 64 characters), or no value when it is good.
std::optional<std::string> applicationNameProblem(const std::string& name);

// What is wrong with a reverse-DNS identifier (two or more parts joined by '.', each a
// letter or '_' followed by letters, digits and '_', at most 255 characters), or no value.
std::optional<std::string> identifierProblem(const std::string& id);

}  // namespace tessera::app
