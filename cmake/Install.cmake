# The program as a user installs it:
#   DIR/lib/cratewise/   the program directory: kestro, the command processor,
#                        the stand-in archivers, Vornix.exe, SE.EXE, Kestro.hlp
#   DIR/bin/kestro       a relative link to it
# The program finds its directory from where its executable lies (the link
# resolved), so the installed tree can be moved as a whole; nothing of the
# build tree is compiled into it. The desktop entry, icons and manual page
# are installed by resources/desktop.
#
# `program` builds only what the program needs to run and to be installed
# (scripts/run, and the README's install).
set(CRATEWISE_PROGRAM_DIR lib/cratewise)

set(cratewise_programs)
foreach(t kestro cmd pkzip pkunzip zip2exe lh lh32 lh_se)
  if(TARGET ${t})
    list(APPEND cratewise_programs ${t})
  endif()
endforeach()
add_custom_target(program)
add_dependencies(program ${cratewise_programs})
if(TARGET vornix)
  add_dependencies(program vornix)
endif()
# What `cmake --install` puts beside the program directory is built with it.
if(TARGET desktop_icons)
  add_dependencies(program desktop_icons)
endif()

install(TARGETS ${cratewise_programs} RUNTIME DESTINATION ${CRATEWISE_PROGRAM_DIR})
install(FILES ${OS2_BIN_DIR}/Kestro.hlp DESTINATION ${CRATEWISE_PROGRAM_DIR})
if(TARGET vornix)
  install(FILES ${OS2_BIN_DIR}/Vornix.exe DESTINATION ${CRATEWISE_PROGRAM_DIR})
endif()

if(TARGET kestro)
  install(CODE [[
    set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/kestro")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
    file(REMOVE "${link}")
    file(CREATE_LINK ../lib/cratewise/kestro "${link}" SYMBOLIC)
    message(STATUS "Installing: ${link} -> ../lib/cratewise/kestro")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
  ]])
endif()
