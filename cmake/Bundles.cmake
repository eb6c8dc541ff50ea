# Builds application bundles at build time with `tessera pack`, so the bridge script of
# every bundle the build makes is stored encrypted and every run reads it through the
# same decryption path as a shipped application.
#
#   tessera_pack_bundle(NAME SRC OUT SETTINGS
#                       [ENCRYPT_WIDGETS] [BRIDGE_SCRIPT FILE] [OVERLAY DIR...] [ALL])
#
# NAME      target that builds the bundle (other targets and tests can depend on it)
# SRC       source folder: Info.json, widget/, space/, img/ (see `tessera pack --help`)
# OUT       the bundle folder to produce, e.g. ${CMAKE_BINARY_DIR}/examples/showcase.app
# SETTINGS  the settings file the bundle is packed with and ships as Settings.json
# ENCRYPT_WIDGETS  encrypt the pages of widgets whose config.xml says obfuscation true
# BRIDGE_SCRIPT    the plain bridge script (default: the build's, generated from
#                  resources/uex.js and the plug-in catalog)
# OVERLAY   folders of files laid over a copy of SRC before it is packed, in order (same
#           layout as SRC; a file there replaces the one of SRC or of an earlier
#           folder): a bundle that is another one with a few files changed, without a
#           second copy of the rest in the sources
# ALL       build the bundle as part of the default target
function(tessera_pack_bundle NAME SRC OUT SETTINGS)
  cmake_parse_arguments(PACK "ENCRYPT_WIDGETS;ALL" "BRIDGE_SCRIPT" "OVERLAY" ${ARGN})
  if(NOT PACK_BRIDGE_SCRIPT)
    set(PACK_BRIDGE_SCRIPT ${TESSERA_BRIDGE_SCRIPT})
  endif()
  set(flags "")
  if(PACK_ENCRYPT_WIDGETS)
    list(APPEND flags --encrypt-widgets)
  endif()

  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${SRC}/*)
  set(source ${SRC})
  set(stage_commands "")
  if(PACK_OVERLAY)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${NAME}-source)
    set(stage_commands
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${source}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${SRC} ${source})
    foreach(overlay ${PACK_OVERLAY})
      file(GLOB_RECURSE overlay_inputs CONFIGURE_DEPENDS ${overlay}/*)
      list(APPEND inputs ${overlay_inputs})
      list(APPEND stage_commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${overlay} ${source})
    endforeach()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.packed)
  add_custom_command(
    OUTPUT ${stamp}
    ${stage_commands}
    COMMAND $<TARGET_FILE:tessera> pack ${source} ${OUT} --settings ${SETTINGS}
            --bridge-script ${PACK_BRIDGE_SCRIPT} ${flags}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS tessera tessera_bridge_script_file ${inputs} ${SETTINGS} ${PACK_BRIDGE_SCRIPT}
    COMMENT "Packing ${NAME} into ${OUT}"
    VERBATIM)
  if(PACK_ALL)
    add_custom_target(${NAME} ALL DEPENDS ${stamp})
  else()
    add_custom_target(${NAME} DEPENDS ${stamp})
  endif()
  set_property(TARGET ${NAME} PROPERTY TESSERA_BUNDLE_DIR ${OUT})
endfunction()
