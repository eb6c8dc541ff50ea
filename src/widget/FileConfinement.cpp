#include "widget/FileConfinement.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "util/AppEnvironment.h"

namespace tessera {

namespace {

// The real path of an existing item; no value when it cannot be resolved.
std::optional<std::string> existingRealPath(const std::string& path, int& error) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        error = errno;
        return std::nullopt;
    }
    return std::string(resolved);
}

// The path less its last step; "/" stays "/".
void dropLastStep(std::string& path) {
    size_t slash = path.rfind('/');
    path.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
}

void appendStep(std::string& path, std::string_view step) {
    if (path.back() != '/') {
        path += '/';
    }
    path += step;
}

bool isInside(const std::string& path, const std::string& root) {
    if (root == "/") {
        return true;
    }
    return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

// 1. Steps are taken one at a time from the root: "." is skipped, ".." goes up.
// 2. An existing step is replaced by its real path (the links on the way resolved).
// 3. From the first step that does not exist on, the steps are appended as they are;
//    ".." there goes back over them, and once it leaves the missing part the existing
//    real path is walked again.
Result<std::string> realPathOf(const std::string& path) {
    if (!path.starts_with("/")) {
        return Error{"the path is not absolute"};
    }
    std::string real = "/";
    int missingSteps = 0;
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string_view step(path.data() + at, end - at);
        at = end + 1;
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == "..") {
            dropLastStep(real);
            if (missingSteps > 0) {
                --missingSteps;
            }
            continue;
        }
        if (step.size() > NAME_MAX) {
            return Error{"a name in the path is too long"};
        }
        std::string candidate = real;
        appendStep(candidate, step);
        if (missingSteps > 0) {
            real = std::move(candidate);
            ++missingSteps;
            continue;
        }
        int error = 0;
        if (std::optional<std::string> resolved = existingRealPath(candidate, error)) {
            real = std::move(*resolved);
            continue;
        }
        if (error != ENOENT) {
            return Error{"a step of the path cannot be examined"};
        }
        struct stat info {};
        if (lstat(candidate.c_str(), &info) == 0) {
            // Only a link can be missing for realpath and present for lstat: it leads to
            // nothing, and what would be created through it lies wherever it points.
            return Error{"a link on the path leads nowhere"};
        }
        real = std::move(candidate);
        missingSteps = 1;
    }
    return real;
}

FileConfinement::FileConfinement(std::vector<ConfinementRoot> roots)
    : fixedRoots_(std::move(roots)) {}

FileConfinement& FileConfinement::current() {
    static FileConfinement confinement;
    return confinement;
}

std::vector<ConfinementRoot> FileConfinement::rootsOf(const AppEnvironment& environment) {
    std::vector<ConfinementRoot> roots;
    if (!environment.homePath().empty()) {
        roots.push_back({environment.homePath(), FileAccess::ReadWrite});
    }
    if (!environment.bundlePath().empty()) {
        roots.push_back({environment.bundlePath(), FileAccess::Read});
    }
    for (const std::string& extra : environment.settings().extraFileRoots()) {
        roots.push_back({extra, FileAccess::ReadWrite});
    }
    return roots;
}

std::vector<ConfinementRoot> FileConfinement::roots() const {
    return fixedRoots_ ? *fixedRoots_ : rootsOf(AppEnvironment::current());
}

void FileConfinement::addChosenFile(const std::string& realPath) {
    int error = 0;
    if (std::optional<std::string> resolved = existingRealPath(realPath, error)) {
        chosenFiles_.insert(*resolved);
    }
}

namespace {

// The place a path names: its folder's real path and its last name, which is not
// followed when it is a link.
struct Place {
    std::string path;
    bool isLink = false;
};

Result<Place> placeOf(const std::string& resolvedPath) {
    std::string path = resolvedPath;
    while (path.size() > 1 && path.ends_with("/")) {
        path.pop_back();
    }
    if (!path.starts_with("/")) {
        return Error{"the path is not absolute"};
    }
    size_t slash = path.rfind('/');
    std::string last = path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        Result<std::string> real = realPathOf(path);
        if (!real) {
            return Error{real.error()};
        }
        return Place{std::move(real).value(), false};
    }
    Result<std::string> folder = realPathOf(slash == 0 ? "/" : path.substr(0, slash));
    if (!folder) {
        return Error{folder.error()};
    }
    if (last.size() > NAME_MAX) {
        return Error{"a name in the path is too long"};
    }
    Place place{std::move(folder).value(), false};
    appendStep(place.path, last);
    struct stat info {};
    place.isLink = lstat(place.path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    return place;
}

}  // namespace

// 1. The place the page named: its folder's real path and its last name.
// 2. The innermost root that holds the place decides the access; a file the user chose
//    is readable. A link at the place is judged twice: where it stands and, unless it
//    leads nowhere, where it leads. Plug-ins act on the link itself (removing it) and
//    never open through it.
// 3. What exists there must be a regular file or a folder.
Result<std::string> FileConfinement::confine(const std::string& resolvedPath,
                                             FileAccess access) const {
    Result<Place> place = placeOf(resolvedPath);
    if (!place) {
        return Error{place.error()};
    }
    std::vector<std::string> judged = {place->path};
    if (place->isLink) {
        if (Result<std::string> target = realPathOf(place->path)) {
            judged.push_back(std::move(target).value());
        }
    }

    // Roots are compared by their real paths too; one that does not exist holds nothing.
    std::vector<std::pair<std::string, FileAccess>> realRoots;
    for (const ConfinementRoot& root : roots()) {
        int error = 0;
        if (root.path.starts_with("/")) {
            if (std::optional<std::string> real = existingRealPath(root.path, error)) {
                realRoots.emplace_back(std::move(*real), root.access);
            }
        }
    }
    for (const std::string& path : judged) {
        const std::pair<std::string, FileAccess>* innermost = nullptr;
        for (const auto& root : realRoots) {
            if (isInside(path, root.first) &&
                (innermost == nullptr || root.first.size() > innermost->first.size())) {
                innermost = &root;
            }
        }
        bool allowed = innermost != nullptr &&
                       (access == FileAccess::Read || innermost->second == FileAccess::ReadWrite);
        if (!allowed && access == FileAccess::Read && chosenFiles_.contains(path)) {
            allowed = true;
        }
        if (!allowed) {
            return Error{innermost != nullptr ? "pages may only read there"
                                              : "the path leads outside the application's folders"};
        }
    }

    struct stat info {};
    if (stat(place->path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return Error{"it is a device, FIFO or socket"};
    }
    return std::move(place->path);
}

}  // namespace tessera
