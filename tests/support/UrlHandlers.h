#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "TestFiles.h"

namespace tessera::testing {

// Applications of a test's own for URL schemes (tel:, sms:, mailto:, an app's scheme), so
// that the real road of opening a URL with the system runs and can be checked. Each handler
// is a `.desktop` file in a fresh XDG_DATA_HOME, made the scheme's default by a
// `mimeapps.list` (in that data home and in a fresh XDG_CONFIG_HOME, which the system
// reads first); its program appends every URI it is given to a record, one line each.
//
//   UrlHandlers handlers({"tel", "sms"});
//   RunnerProcess runner({...}, handlers.environment());
//   ...
//   EXPECT_EQ(handlers.waitForUris("tel", 1), std::vector<std::string>{"tel:10086"});
//
// Schemes not given have no handler in these folders (the system's own folders still
// count: XDG_DATA_DIRS is left as it is).
class UrlHandlers {
  public:
    explicit UrlHandlers(std::vector<std::string> schemes);

    // The variables that make a process (or this one, see install) use the handlers.
    std::vector<std::pair<std::string, std::string>> environment() const;
    // Sets the variables in this process, for code under test that opens URLs itself;
    // the old values come back with the object.
    void install();
    ~UrlHandlers();
    UrlHandlers(const UrlHandlers&) = delete;
    UrlHandlers& operator=(const UrlHandlers&) = delete;

    // The URIs the scheme's handler was given so far, in order.
    std::vector<std::string> uris(const std::string& scheme) const;
    // Waits until the handler was given at least `count` URIs (handlers start apart
    // from the process that opened the URL) and returns them; fewer when time is up.
    std::vector<std::string> waitForUris(
        const std::string& scheme, size_t count,
        std::chrono::milliseconds limit = std::chrono::seconds(10));

    const std::string& dataHome() const { return dataHome_; }

  private:
    std::string recordOf(const std::string& scheme) const;

    TempDir folder_;
    std::string dataHome_;
    std::string configHome_;
    std::vector<std::pair<std::string, std::string>> saved_;
    bool installed_ = false;
};

}  // namespace tessera::testing
