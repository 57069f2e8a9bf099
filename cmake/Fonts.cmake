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

# The carried weights keep the glyphs the interface needs: the Latin letters, punctuation and the
# signs it shows (the rupee sign among them), with their kerning and ligatures. Half the bytes to
# map, parse and shape at every start; other letters come from the system's fonts, as Indian
# scripts always did. Without pyftsubset (Debian: fonttools) the whole files are carried.
find_program(QUORVIX_PYFTSUBSET pyftsubset)
set(_unicodes "U+0000-024F,U+02B0-02FF,U+2000-206F,U+20A0-20CF,U+2100-218F,U+2190-21FF,U+2200-22FF,U+2460-24FF,U+2500-27BF,U+FB00-FB06")

# quorvix_interface_fonts(OUT_VAR): the Montserrat files to carry, made in the current build folder.
function(quorvix_interface_fonts out_var)
  if(NOT QUORVIX_PYFTSUBSET)
    set(${out_var} ${QUORVIX_MONTSERRAT_FILES} PARENT_SCOPE)
    return()
  endif()
  set(outputs)
  foreach(f IN LISTS QUORVIX_MONTSERRAT_FILES)
    get_filename_component(n ${f} NAME)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/fonts/${n})
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/fonts
      COMMAND ${QUORVIX_PYFTSUBSET} ${f} --output-file=${out} --unicodes=${_unicodes} --layout-features=*
              --name-IDs=* --name-languages=* --notdef-outline --recommended-glyphs
      DEPENDS ${f}
      COMMENT "Interface font ${n}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
