# tessera_fuzz_target(NAME [SEEDS files-or-globs...] [ZIP_FOLDERS folders...]
#                     [LIBRARIES libraries...])
#
# Builds fuzz_NAME from NAMEFuzz.cpp with libFuzzer, linked with the core, the test
# doubles and the LIBRARIES of parsers that live outside the core, and lays out its seed corpus in seeds/NAME of the build folder. The target
# `fuzz_targets` builds every fuzzer with its seeds.
if(NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
endif()

function(tessera_fuzz_target NAME)
  cmake_parse_arguments(FUZZ "" "" "SEEDS;ZIP_FOLDERS;LIBRARIES" ${ARGN})
  add_executable(fuzz_${NAME} ${CMAKE_CURRENT_SOURCE_DIR}/${NAME}Fuzz.cpp)
  target_link_libraries(fuzz_${NAME} PRIVATE ${FUZZ_LIBRARIES} tessera_testing -fsanitize=fuzzer)
  target_include_directories(fuzz_${NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})

  set(seeds "")
  if(FUZZ_SEEDS)
    file(GLOB seeds CONFIGURE_DEPENDS ${FUZZ_SEEDS})
  endif()
  set(zip_inputs "")
  foreach(folder ${FUZZ_ZIP_FOLDERS})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*)
    list(APPEND zip_inputs ${files})
  endforeach()
  set(seed_dir ${CMAKE_CURRENT_BINARY_DIR}/seeds/${NAME})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/seeds/${NAME}.stamp)
  string(REPLACE ";" "|" seed_list "${seeds}")
  string(REPLACE ";" "|" zip_list "${FUZZ_ZIP_FOLDERS}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DOUT=${seed_dir} "-DFILES=${seed_list}" "-DZIP_FOLDERS=${zip_list}"
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MakeSeeds.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${seeds} ${zip_inputs} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MakeSeeds.cmake
    COMMENT "Seeding fuzz_${NAME}"
    VERBATIM)
  add_custom_target(fuzz_${NAME}_seeds DEPENDS ${stamp})
  add_dependencies(fuzz_targets fuzz_${NAME} fuzz_${NAME}_seeds)
endfunction()
