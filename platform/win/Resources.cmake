# os2_add_resources(TARGET target FILES a.rc ...)
# Compiles the resource files (format: platform/win/RESOURCES.md) into
# target: a generated source registers every resource under module 0.
# Image files named in them are dependencies of the build too.
function(os2_add_resources)
  cmake_parse_arguments(R "" "TARGET" "FILES;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_resources.cpp)
  set(files)
  foreach(f IN LISTS R_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND files ${abs})
    get_filename_component(dir ${abs} DIRECTORY)
    file(GLOB images ${dir}/*.xpm ${dir}/*.png ${dir}/*.bmp ${dir}/*.h)
    list(APPEND R_DEPENDS ${images})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND os2rc ${out} ${files}
    DEPENDS os2rc ${files} ${R_DEPENDS}
    COMMENT "Compiling resources of ${R_TARGET}"
    VERBATIM)
  target_sources(${R_TARGET} PRIVATE ${out})
  target_link_libraries(${R_TARGET} PRIVATE os2_win)
endfunction()
