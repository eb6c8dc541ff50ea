#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace tessera {

class TimerSource {
  public:
    virtual ~TimerSource() = default;
};

// A one-shot or repeating timer on the main loop. Destroying the handle, or calling
// stop, cancels it; keep it as a member of the object it calls back.
class Timer {
  public:
    Timer() = default;
    explicit Timer(std::unique_ptr<TimerSource> source) : source_(std::move(source)) {}
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&&) noexcept = default;

    bool isActive() const { return source_ != nullptr; }
    void stop() { source_.reset(); }

  private:
    std::unique_ptr<TimerSource> source_;
};

enum class TimerRepeat { Once, Repeating };

// The services of the application's main loop.
class MainLoop {
  public:
    virtual ~MainLoop() = default;

    virtual Timer startTimer(std::chrono::milliseconds interval, TimerRepeat repeat,
                             std::function<void()> callback) = 0;

    // Runs the callback on the main thread soon; may be called from any thread. The
    // callback should hold a WeakLifetime of its owner and test it first.
    virtual void postToMainThread(std::function<void()> callback) = 0;

    // How many nested waits for a script result are running now. Destruction of views
    // and windows is deferred while this is not zero.
    virtual int nestedWaitDepth() const = 0;

    // Opens a URL with the application the system has for its scheme.
    virtual bool openUrl(const std::string& url) = 0;
    // Whether any application is registered for the URL's scheme.
    virtual bool canOpenUrl(const std::string& url) const = 0;
};

}  // namespace tessera
