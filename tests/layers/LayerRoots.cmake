# Whether the include roots of a layer hold the folder of another: run by the layers.* tests as
#   cmake -DROOTS=<root|root|...> -DFOLDER=<spelling> -DVERDICT=ALLOWED|REFUSED -P LayerRoots.cmake
# A layer with no header yet (its folder empty) is checked this way too.
string(REPLACE "|" ";" roots "${ROOTS}")
set(seen)
foreach(root ${roots})
  if(IS_DIRECTORY "${root}/${FOLDER}")
    list(APPEND seen "${root}")
  endif()
endforeach()
if(VERDICT STREQUAL "REFUSED" AND seen)
  message(FATAL_ERROR "${FOLDER}/ is reachable through ${seen}")
elseif(VERDICT STREQUAL "ALLOWED" AND NOT seen)
  message(FATAL_ERROR "${FOLDER}/ is reachable through none of ${roots}")
endif()
message(STATUS "${FOLDER}/: ${VERDICT}")
