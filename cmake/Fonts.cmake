# Montserrat (weights 400-800) from the npm package @expo-google-fonts/montserrat, when npm can fetch it.
# Without it the interface uses the system sans-serif.
set(QUORVIX_MONTSERRAT_DIR "${CMAKE_BINARY_DIR}/_deps/montserrat" CACHE PATH "Folder holding the Montserrat TTF files")
set(_weights 400Regular 500Medium 600SemiBold 700Bold 800ExtraBold)
set(QUORVIX_MONTSERRAT_FILES)

function(_quorvix_find_montserrat out)
  set(found)
  foreach(w IN LISTS _weights)
    file(GLOB_RECURSE f "${QUORVIX_MONTSERRAT_DIR}/*Montserrat_${w}.ttf")
    if(f)
      list(GET f 0 first)
      list(APPEND found "${first}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

_quorvix_find_montserrat(QUORVIX_MONTSERRAT_FILES)
if(NOT QUORVIX_MONTSERRAT_FILES)
  find_program(NPM_PROGRAM npm)
  if(NPM_PROGRAM)
    file(MAKE_DIRECTORY "${QUORVIX_MONTSERRAT_DIR}")
    execute_process(
      COMMAND ${NPM_PROGRAM} pack @expo-google-fonts/montserrat --silent
      WORKING_DIRECTORY "${QUORVIX_MONTSERRAT_DIR}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE tarball ERROR_QUIET TIMEOUT 120
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(rc EQUAL 0 AND tarball)
      string(REGEX REPLACE ".*\n" "" tarball "${tarball}")
      file(ARCHIVE_EXTRACT INPUT "${QUORVIX_MONTSERRAT_DIR}/${tarball}" DESTINATION "${QUORVIX_MONTSERRAT_DIR}")
    endif()
    _quorvix_find_montserrat(QUORVIX_MONTSERRAT_FILES)
  endif()
endif()

list(LENGTH QUORVIX_MONTSERRAT_FILES _n)
if(_n EQUAL 5)
  message(STATUS "Montserrat: carried in the asset store")
else()
  set(QUORVIX_MONTSERRAT_FILES)
  message(STATUS "Montserrat: not available, the system sans-serif is used")
endif()
