# Host tool that Brotli-compresses resources into a C++ source file.
add_executable(qv-assetgen ${CMAKE_CURRENT_LIST_DIR}/assetgen.cpp)
target_link_libraries(qv-assetgen PRIVATE PkgConfig::BROTLI)

# Host tool that writes smooth-scaled copies of a picture.
add_executable(qv-imagesizes ${CMAKE_CURRENT_LIST_DIR}/imagesizes.cpp)
target_link_libraries(qv-imagesizes PRIVATE Qt6::Gui)

# quorvix_image_sizes(OUT_VAR source.png output-prefix SIZE...): OUT_VAR gets output-prefix-SIZE.png for each size.
function(quorvix_image_sizes out_var source prefix)
  set(outputs)
  foreach(size IN LISTS ARGN)
    list(APPEND outputs ${prefix}-${size}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND qv-imagesizes ${source} ${prefix} ${ARGN}
    DEPENDS qv-imagesizes ${source}
    COMMENT "Scaling ${source}"
    VERBATIM)
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()

# quorvix_embed_assets(OUT_VAR output.cpp "/path=file" ...); "--stored" and "--compressed" among
# the entries choose how the following ones are kept.
function(quorvix_embed_assets out_var output)
  set(files)
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "^--")
      continue()
    endif()
    string(FIND "${entry}" "=" eq)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${entry}" ${start} -1 file)
    list(APPEND files "${file}")
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND qv-assetgen ${output} ${ARGN}
    DEPENDS qv-assetgen ${files}
    COMMENT "Compressing assets"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()
