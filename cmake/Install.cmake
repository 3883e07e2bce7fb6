# What `cmake --install` puts in place for a desktop user: the program, the scene import it
# loads when a scene is asked for (lib/zandrel/zandrel-gdal.so), its application-menu entry, its icon under the hicolor theme (the drawing and PNG sizes rendered from it), its
# AppStream metadata, the file type of its saved sessions and its manual page. The data files live
# in desktop/.
include(GNUInstallDirs)

# Where the project is published: the AppStream metadata links its home page and its screenshot,
# the committed desktop/screenshot.png as the published tree serves it.
set(ZANDREL_HOMEPAGE "https://github.com/zandrel/zandrel" CACHE STRING "The project's home page")
set(ZANDREL_SCREENSHOT_URL "https://raw.githubusercontent.com/zandrel/zandrel/main/desktop/screenshot.png"
    CACHE STRING "The web address of desktop/screenshot.png")

# The fixed sizes that desktop environments look up in the hicolor theme.
set(ZANDREL_ICON_SIZES 16 22 24 32 48 64 128 256)

find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert renders the icon's PNG sizes: install librsvg2-bin")
endif()

set(desktop_source ${CMAKE_SOURCE_DIR}/desktop)
set(desktop_build ${CMAKE_BINARY_DIR}/desktop)

set(icon_pngs)
foreach(size IN LISTS ZANDREL_ICON_SIZES)
  set(png ${desktop_build}/icons/${size}/zandrel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build}/icons/${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${desktop_source}/zandrel.svg
    DEPENDS ${desktop_source}/zandrel.svg
    COMMENT "Rendering the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page carries the program's version and is compressed as Debian ships manual pages
# (gzip -n: no name or time stamp inside, so the same page gives the same bytes).
configure_file(${desktop_source}/zandrel.1.in ${desktop_build}/zandrel.1 @ONLY)
add_custom_command(OUTPUT ${desktop_build}/zandrel.1.gz
  COMMAND gzip -9 -n -k -f ${desktop_build}/zandrel.1
  DEPENDS ${desktop_build}/zandrel.1
  VERBATIM)

configure_file(${desktop_source}/io.github.zandrel.metainfo.xml.in
               ${desktop_build}/io.github.zandrel.metainfo.xml @ONLY)

add_custom_target(zandrel_desktop_files ALL DEPENDS ${icon_pngs} ${desktop_build}/zandrel.1.gz)

install(TARGETS zandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS zandrel-gdal LIBRARY DESTINATION ${ZANDREL_MODULE_INSTALL_DIR})
install(FILES ${desktop_source}/zandrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_source}/zandrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_build}/io.github.zandrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_build}/zandrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The saved sessions' file type, for shared-mime-info: the Debian package's triggers (those of
# shared-mime-info, on share/mime/packages) rebuild the type database; a plain `cmake --install`
# rebuilds it itself, while a staged one (DESTDIR, cpack) leaves that to whoever installs the stage.
install(FILES ${desktop_source}/zandrel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME zandrel.xml)
install(CODE "
  set(mime_folder \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/mime\")
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    find_program(update_mime_database update-mime-database)
    if(update_mime_database)
      execute_process(COMMAND \${update_mime_database} \${mime_folder})
    endif()
  endif()
")
