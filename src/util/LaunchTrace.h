#pragma once

namespace tessera {

// Marks of the launch, for finding where a start's time goes. With TESSERA_TRACE_LAUNCH
// set in the environment each mark prints "launch MS NAME" to standard error, MS being the
// milliseconds since the process started (read from the kernel, so the time before main
// counts too); otherwise a mark costs one test.
void launchMark(const char* name);

}  // namespace tessera
