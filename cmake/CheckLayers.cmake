# Fails when a core source file includes a header of a UI or media toolkit.
file(GLOB_RECURSE files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(bad "")
foreach(f ${files})
  # The GTK backend and the command-line glue may use the toolkit; the application
  # shell (app/Tessera*) may not.
  if(f MATCHES "/src/platform/gtk/" OR (f MATCHES "/src/app/" AND NOT f MATCHES "/src/app/Tessera[^/]*$"))
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](gtk/|gdk/|webkit/|jsc/|adwaita|gst/|gdk-pixbuf/|graphene)")
  foreach(l ${lines})
    list(APPEND bad "${f}: ${l}")
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" msg)
  message(FATAL_ERROR "Core files must not include UI headers; use a port in src/platform/ instead:\n${msg}")
endif()
