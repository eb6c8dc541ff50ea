#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RunnerProcess.h"

namespace tessera::testing {

// Prints what the runner and its pages said (each line cut to 300 characters, as some
// statements carry whole texts) when the test has failed by the time the guard goes,
// by an assertion that ended it early included.
class RunnerOnFailure {
  public:
    explicit RunnerOnFailure(const RunnerProcess& runner) : runner_(runner) {}
    ~RunnerOnFailure() {
        if (!::testing::Test::HasFailure()) {
            return;
        }
        for (const std::string& line : runner_.lines()) {
            std::printf("runner: %s\n", line.substr(0, 300).c_str());
        }
    }
    RunnerOnFailure(const RunnerOnFailure&) = delete;
    RunnerOnFailure& operator=(const RunnerOnFailure&) = delete;

  private:
    const RunnerProcess& runner_;
};

}  // namespace tessera::testing
