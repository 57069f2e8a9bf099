# Host tool that Brotli-compresses resources into a C++ source file.
add_executable(qv-assetgen ${CMAKE_CURRENT_LIST_DIR}/assetgen.cpp)
target_link_libraries(qv-assetgen PRIVATE PkgConfig::BROTLI)

# quorvix_embed_assets(OUT_VAR output.cpp "/path=file" ...)
function(quorvix_embed_assets out_var output)
  set(files)
  foreach(entry IN LISTS ARGN)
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
