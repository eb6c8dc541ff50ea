# Lays out one fuzz target's seed corpus in OUT: every file of FILES under the name of its
# content's hash (fixtures of the same name in different folders do not collide), and one
# zip archive of each folder of ZIP_FOLDERS. A file of seed lines (".txt" beside this
# script) gives one seed per line, with "\n" standing for a line break inside a seed.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" ZIP_FOLDERS "${ZIP_FOLDERS}")

function(write_seed content)
  string(SHA1 hash "${content}")
  file(WRITE ${OUT}/${hash} "${content}")
endfunction()

get_filename_component(here ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
foreach(file ${FILES})
  if(file MATCHES "^${here}/seeds/.*\\.txt$")
    file(STRINGS ${file} lines ENCODING UTF-8)
    foreach(line ${lines})
      if(line MATCHES "^#" OR line STREQUAL "")
        continue()
      endif()
      string(REPLACE "\\n" "\n" line "${line}")
      write_seed("${line}")
    endforeach()
  else()
    file(SHA1 ${file} hash)
    file(COPY_FILE ${file} ${OUT}/${hash})
  endif()
endforeach()

foreach(folder ${ZIP_FOLDERS})
  get_filename_component(name ${folder} NAME)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/${name}.zip --format=zip .
                  WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot zip the seed folder ${folder}")
  endif()
endforeach()
