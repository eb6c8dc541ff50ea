#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widget/UpdateParser.h"
#include "widget/WWidget.h"

namespace tessera {

// The address of a record's update check: its update address, "?" (or "&" when the
// address has a query already), then appId, version and platform 0. No value when the
// record has no appId, version or update address.
std::optional<std::string> wgtUpdateAddress(const WWidget& widget);

// The update checks one owner has started (the widget plug-in of a view keeps them as a
// member). Each check sends a record's appId and version to its update address through
// the installed HTTP client, on the main loop, and hands the reply dictionary to its
// completion. Destroying the object cancels the checks still on their way, and their
// completions never run: nothing calls into an owner that has gone.
class UpdateChecks {
  public:
    UpdateChecks();
    ~UpdateChecks();
    UpdateChecks(const UpdateChecks&) = delete;
    UpdateChecks& operator=(const UpdateChecks&) = delete;

    // Starts a check of the record; done receives the reply dictionary, or no value when
    // the record cannot be checked (no appId, version or update address), when no HTTP
    // client is installed, when the request fails or when the reply has no body. done
    // runs from the main loop, never before this returns.
    void wgtUpdate(const WWidget& widget, UpdateParser::Completion done);

    // How many checks have not been answered yet.
    size_t runningChecks() const;

  private:
    std::vector<std::unique_ptr<UpdateParser>> parsers_;
};

}  // namespace tessera
