#pragma once

#include <string>
#include <string_view>

#include "bridge/Command.h"

namespace tessera {

// An observer of the bridge's traffic, for diagnostics (the runner's --trace-bridge) and
// for end-to-end tests: every command the registry dispatches and every statement
// a browser view evaluates. At most one is installed for the whole process; when none
// is, the bridge pays a single null check per event.
class BridgeTrace {
  public:
    virtual ~BridgeTrace() = default;

    // A command handed to a view's registry, before the plug-in runs it.
    virtual void commandDispatched(const Command& command) = 0;
    // A statement sent to a page. viewName is the view's name (empty for sibling views).
    virtual void statementEvaluated(std::string_view viewName, std::string_view statement) = 0;
    // The bridge script was evaluated in a view's page (a statement too long to show).
    virtual void bridgeScriptInjected(std::string_view /*viewName*/, size_t /*bytes*/) {}

    // One-line descriptions of the two events: every text is written as a JSON string,
    // so line breaks inside a statement never split the line. A command is written as the
    // list of its texts: scheme, object, method, arguments.
    static std::string describeCommand(const Command& command);
    static std::string describeStatement(std::string_view viewName, std::string_view statement);
};

// Writes one console line per event.
class ConsoleBridgeTrace final : public BridgeTrace {
  public:
    void commandDispatched(const Command& command) override;
    void statementEvaluated(std::string_view viewName, std::string_view statement) override;
    void bridgeScriptInjected(std::string_view viewName, size_t bytes) override;
};

namespace detail {
extern BridgeTrace* gActiveBridgeTrace;
}

// The installed observer, or nullptr. Main thread only, like the bridge itself.
inline BridgeTrace* activeBridgeTrace() {
    return detail::gActiveBridgeTrace;
}

// Installs the observer (non-owning; nullptr removes it).
void setBridgeTrace(BridgeTrace* trace);

// Installs an observer for the lifetime of the object and restores the previous one.
class ScopedBridgeTrace {
  public:
    explicit ScopedBridgeTrace(BridgeTrace& trace) : previous_(activeBridgeTrace()) {
        setBridgeTrace(&trace);
    }
    ~ScopedBridgeTrace() { setBridgeTrace(previous_); }
    ScopedBridgeTrace(const ScopedBridgeTrace&) = delete;
    ScopedBridgeTrace& operator=(const ScopedBridgeTrace&) = delete;

  private:
    BridgeTrace* previous_;
};

}  // namespace tessera
