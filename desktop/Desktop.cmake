# The editors' and the tool's identity and install rules: version texts compiled
# into each program, the shared application icon, the menu entries, on Windows the
# version information resource; the manual pages and the tool's bash completion.
include(GNUInstallDirs)

set(TESSAROL_DESKTOP_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TESSAROL_ICON_SIZES 16 32 48 64 128 256)

# tessarol_program(TARGET FILE_VERSION a.b.c.d PRODUCT_VERSION text [WINDOWED])
# WINDOWED: an editor with a window, the icon and a menu entry.
function(tessarol_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WINDOWED" "FILE_VERSION;PRODUCT_VERSION" "")
  target_compile_definitions(${target} PRIVATE
    TESSAROL_FILE_VERSION="${ARG_FILE_VERSION}" TESSAROL_PRODUCT_VERSION="${ARG_PRODUCT_VERSION}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT ARG_WINDOWED)
    return()
  endif()

  set(icons)
  foreach(size ${TESSAROL_ICON_SIZES})
    list(APPEND icons ${TESSAROL_DESKTOP_DIR}/icons/tessarol-${size}.png)
  endforeach()
  qt_add_resources(${target} "${target}_icon" PREFIX /icons BASE ${TESSAROL_DESKTOP_DIR}/icons FILES ${icons})
  install(FILES ${TESSAROL_DESKTOP_DIR}/${target}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

  if(WIN32)
    set(TESSAROL_RC_PROGRAM ${target})
    set(TESSAROL_RC_ICON ${TESSAROL_DESKTOP_DIR}/tessarol.ico)
    set(TESSAROL_RC_FILE_VERSION ${ARG_FILE_VERSION})
    set(TESSAROL_RC_PRODUCT_VERSION ${ARG_PRODUCT_VERSION})
    string(REPLACE "." "," TESSAROL_RC_FILE_VERSION_COMMAS ${ARG_FILE_VERSION})
    configure_file(${TESSAROL_DESKTOP_DIR}/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()

# One icon for both editors, in every size of the hicolor theme.
foreach(size ${TESSAROL_ICON_SIZES})
  install(FILES ${TESSAROL_DESKTOP_DIR}/icons/tessarol-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tessarol.png)
endforeach()

# A manual page for each program, and the tool's bash completion.
install(FILES ${TESSAROL_DESKTOP_DIR}/man/tessarol.1 ${TESSAROL_DESKTOP_DIR}/man/quelmont.1
              ${TESSAROL_DESKTOP_DIR}/man/tessarol-cli.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TESSAROL_DESKTOP_DIR}/completion/tessarol-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
