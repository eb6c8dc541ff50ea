# Builds with the address and undefined-behaviour sanitizers, for `make test-sanitize`
# (TESSERA_SANITIZE) and for the fuzz targets (TESSERA_FUZZ, which needs clang and adds
# libFuzzer's coverage to every object, so the fuzzers see into the core). Each runs in a
# build folder of its own; the normal build is untouched.
option(TESSERA_SANITIZE "Build with -fsanitize=address,undefined" OFF)
option(TESSERA_FUZZ "Build the libFuzzer targets of tests/fuzz (clang)" OFF)

if(TESSERA_SANITIZE OR TESSERA_FUZZ)
  # Undefined behaviour stops the test that meets it instead of printing a line nobody reads.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Tests are listed when ctest runs, under the sanitizer options it is given (the leak
  # suppressions), not at build time without them.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

if(TESSERA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TESSERA_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
