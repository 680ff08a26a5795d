# SPDX-License-Identifier: Apache-2.0
# The documents a distribution expects beside the program: the copyright file, a changelog
# and a manual page, all dated and numbered from project(VERSION) and cmake/Release.cmake.
# Debian keeps them compressed, without a name or a time in the gzip header (gzip -n), so the
# package is the same whenever it is built.
set(LUMIVANE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/lumivane)  # not DOCDIR: that one keeps the project's capital
lumivane_rfc5322_date(${LUMIVANE_RELEASE_DATE} LUMIVANE_CHANGELOG_DATE)

# The release notes as Debian changelog items and as AppStream list items (metainfo.xml.in).
set(LUMIVANE_CHANGELOG_ITEMS "")
set(LUMIVANE_APPSTREAM_ITEMS "")
foreach(note IN LISTS LUMIVANE_RELEASE_NOTES)
  string(APPEND LUMIVANE_CHANGELOG_ITEMS "  * ${note}\n")
  string(APPEND LUMIVANE_APPSTREAM_ITEMS "          <li>${note}</li>\n")
endforeach()
string(STRIP "${LUMIVANE_APPSTREAM_ITEMS}" LUMIVANE_APPSTREAM_ITEMS)

# A native package: the version has no Debian revision, and the file is changelog.gz.
set(package_docs ${PROJECT_BINARY_DIR}/packaging/docs)
file(CONFIGURE OUTPUT ${package_docs}/changelog @ONLY CONTENT
"lumivane (@PROJECT_VERSION@) unstable; urgency=medium

@LUMIVANE_CHANGELOG_ITEMS@
 -- @LUMIVANE_PACKAGE_CONTACT@  @LUMIVANE_CHANGELOG_DATE@
")
configure_file(${PROJECT_SOURCE_DIR}/packaging/lumivane.1.in ${package_docs}/lumivane.1 @ONLY)

set(compressed_docs)
foreach(doc changelog lumivane.1)
  add_custom_command(OUTPUT ${package_docs}/${doc}.gz
    COMMAND gzip -9nkf ${package_docs}/${doc}
    DEPENDS ${package_docs}/${doc}
    COMMENT "Compressing ${doc} for the package")
  list(APPEND compressed_docs ${package_docs}/${doc}.gz)
endforeach()
add_custom_target(lumivane_package_docs ALL DEPENDS ${compressed_docs})

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${package_docs}/changelog.gz DESTINATION ${LUMIVANE_DOC_DIR})
install(FILES ${package_docs}/lumivane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
