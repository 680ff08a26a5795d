# SPDX-License-Identifier: Apache-2.0
# What `cmake --install` and `cpack -G DEB` put on a technician's machine: the program and
# its pictures, a menu entry with the capture file types it opens, the icon in the hicolor
# theme, an AppStream description, the copyright file, changelog and manual page
# (cmake/PackageDocs.cmake), and a sysctl drop-in that lets an ordinary user's receive
# buffers hold a console's bursts.
# Only the window is installable: without Qt there is nothing to install.
if(NOT TARGET lumivane)
  return()
endif()
include(GNUInstallDirs)

# One name ties the menu entry, the icon and the AppStream component together.
set(LUMIVANE_APP_ID works.vellora.Lumivane)
set(LUMIVANE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(LUMIVANE_PACKAGE_CONTACT "Vellora Works <lumivane@vellora.works>" CACHE STRING
    "Maintainer line of the Debian package")

# The program finds its pictures at <bin>/../share/lumivane/assets (core/resource_path),
# so these two keep their literal names whatever the GNU directory variables say.
install(TARGETS lumivane RUNTIME DESTINATION bin)
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/assets)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION share/lumivane/assets
          FILES_MATCHING PATTERN "*.png" PATTERN "*.ico")
endif()

# The manual the window's F1 opens: the README with its pictures.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/lumivane/manual)
file(GLOB manual_pictures ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${manual_pictures} DESTINATION share/lumivane/manual/docs)

include(${CMAKE_CURRENT_LIST_DIR}/PackageDocs.cmake)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${LUMIVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The file types of the captures the menu entry opens. Debian's shared-mime-info and
# desktop-file-utils rebuild their databases by trigger when the package lands, so the
# maintainer scripts need not.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${LUMIVANE_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${LUMIVANE_APP_ID}.xml)
# Software centres show the README's pictures once they are published: AppStream wants each
# at a web address, which the project has not (yet), so they are named only when a build is
# given one. The captions say what each picture shows.
set(LUMIVANE_SCREENSHOT_URL "" CACHE STRING
    "Web folder where docs/*.png are published, for the AppStream screenshots (none when empty)")
set(LUMIVANE_APPSTREAM_SCREENSHOTS "")
if(LUMIVANE_SCREENSHOT_URL)
  set(screenshots
      "main_window.png|The main window in an Art-Net run, the pattern generator sending to universe 0:0:0"
      "sacn_sending.png|Sending sACN to four universes at priority 100"
      "universe_viewer.png|A universe's 512 levels and the sources that drive them"
      "replay.png|A capture replaying into the monitor")
  string(APPEND LUMIVANE_APPSTREAM_SCREENSHOTS "  <screenshots>\n")
  set(kind " type=\"default\"")
  foreach(entry IN LISTS screenshots)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 caption)
    string(APPEND LUMIVANE_APPSTREAM_SCREENSHOTS
           "    <screenshot${kind}>\n      <image>${LUMIVANE_SCREENSHOT_URL}/${file}</image>\n"
           "      <caption>${caption}</caption>\n    </screenshot>\n")
    set(kind "")
  endforeach()
  string(APPEND LUMIVANE_APPSTREAM_SCREENSHOTS "  </screenshots>\n")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/${LUMIVANE_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${LUMIVANE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${LUMIVANE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Read by systemd-sysctl from <prefix>/lib/sysctl.d, which the package's /usr is; the
# maintainer scripts apply it at installation and give the old limit back at removal.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/50-lumivane.conf DESTINATION lib/sysctl.d)

# The theme icons are cut from assets/icon.ico at build time, so the ICO stays the one
# picture to draw and the PNGs can never drift from it.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/icon.ico)
  add_executable(hicolor_icons ${PROJECT_SOURCE_DIR}/packaging/hicolor_icons.cpp)
  target_link_libraries(hicolor_icons PRIVATE Qt6::Gui)
  lumivane_strict(hicolor_icons)

  set(icon_root ${PROJECT_BINARY_DIR}/packaging/hicolor)
  set(icon_files)
  foreach(size IN LISTS LUMIVANE_ICON_SIZES)
    set(icon_file ${icon_root}/${size}x${size}/apps/${LUMIVANE_APP_ID}.png)
    list(APPEND icon_files ${icon_file})
    install(FILES ${icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND hicolor_icons ${PROJECT_SOURCE_DIR}/assets/icon.ico ${icon_root} ${LUMIVANE_APP_ID} ${LUMIVANE_ICON_SIZES}
    DEPENDS hicolor_icons ${PROJECT_SOURCE_DIR}/assets/icon.ico
    COMMENT "Cutting the hicolor theme icons from assets/icon.ico")
  add_custom_target(lumivane_theme_icons ALL DEPENDS ${icon_files})
endif()

# The Debian package: `cpack -G DEB` in the build folder (needs dpkg-shlibdeps from dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivane)
set(CPACK_PACKAGE_VENDOR "Vellora Works")
set(CPACK_PACKAGE_CONTACT "${LUMIVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor and test tool for DMX512 over Art-Net and sACN")
# Lines of the long description stay under 80 characters, as Debian policy asks.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Lumivane shows which Art-Net and sACN (E1.31) universes carry traffic, a"
  "universe's levels and the sources that drive them, the first 170 pixels as"
  "colour squares, ten channels as scrolling scopes and the devices on the"
  "network. It sends Art-Net or sACN test patterns, blackouts and pixel"
  "highlights, holds a snapshot of levels as an sACN source above or below a"
  "console, records the network's datagrams into pcapng files and replays"
  "captures into the monitor or onto the network, and forwards every universe"
  "to a 3D visualiser over UDP. It needs no configuration.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
# No Homepage field: the project has no page of its own, and the maker's contact page is not one.
# The libraries (Qt 6, the C++ runtime) are read off the binary; the fonts the window names
# cannot be, so they are listed. The emoji and CJK fonts (100 MB) only draw the game button's
# invader and the Japanese half of the game's ending, and the program does without them: a
# picture stands in for the invader, and the ending keeps its English half.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/packaging/postinst;${PROJECT_SOURCE_DIR}/packaging/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
