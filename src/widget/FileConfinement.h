#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "util/RegularFile.h"
#include "util/Result.h"

namespace tessera {

class AppEnvironment;

// What a plug-in is about to do with a path a page gave it.
enum class FileAccess { Read, ReadWrite };

// A folder pages may reach, and how.
struct ConfinementRoot {
    std::string path;
    FileAccess access = FileAccess::Read;
};

// The confinement step every path from a page passes after resolution: the application's
// home is readable and writable, the bundle readable only, files the user chose in a
// picker during this run readable, the folders of the setting files.extraRoots readable
// and writable. Containment is checked on the real path (links resolved, ".." gone); a
// path that does not exist yet is judged by its deepest existing folder. Of two roots
// that hold a path the innermost decides, so a bundle inside the home stays read-only.
// Only regular files and folders pass: devices, FIFOs and sockets are refused whatever
// their place.
//
// The path handed back is the real path of the item's folder joined with its own name:
// a link standing there is kept as the link (and judged both where it stands and where
// it leads), so removing it removes the link, and whoever opens the file opens its last
// component without following a link (openRegularFile with LastLink::Refuse).
class FileConfinement {
  public:
    // A confinement whose roots are those of the running application (its folders and
    // settings, read again at every check).
    FileConfinement() = default;
    // A confinement with fixed roots.
    explicit FileConfinement(std::vector<ConfinementRoot> roots);

    // The confinement of the running application.
    static FileConfinement& current();

    // The roots of an application: its home, its bundle, its extra roots.
    static std::vector<ConfinementRoot> rootsOf(const AppEnvironment& environment);

    // A file the user chose in a picker of this run becomes readable.
    void addChosenFile(const std::string& realPath);
    // Forgets the chosen files (a new run, or a test).
    void forgetChosenFiles() { chosenFiles_.clear(); }

    // The confined path of resolvedPath (see above) when that access is allowed, else an
    // error that says why without quoting the path.
    Result<std::string> confine(const std::string& resolvedPath, FileAccess access) const;

  private:
    std::vector<ConfinementRoot> roots() const;

    std::optional<std::vector<ConfinementRoot>> fixedRoots_;
    std::set<std::string> chosenFiles_;
};

// The real path of an absolute path: links resolved, "." and ".." gone. The part of the
// path that does not exist yet is appended to the real path of its deepest existing
// folder. Fails for a relative path, for a dangling link (what it would create lies
// elsewhere) and when a step cannot be examined.
Result<std::string> realPathOf(const std::string& path);

}  // namespace tessera
