# SPDX-License-Identifier: Apache-2.0
# The macOS application bundle: Lumivane.app/Contents/{MacOS/lumivane, Info.plist,
# Resources/assets, Resources/icon.icns}. Written without a Mac to try it on: docs/macos.md
# says what a macOS build still needs (Qt for macOS, the icon in .icns, signing with the
# entitlements beside this file, notarisation).
if(NOT APPLE OR NOT TARGET lumivane)
  return()
endif()
set_target_properties(lumivane PROPERTIES
  MACOSX_BUNDLE ON
  OUTPUT_NAME lumivane
  MACOSX_BUNDLE_INFO_PLIST ${PROJECT_SOURCE_DIR}/cmake/macos/Info.plist.in
  MACOSX_BUNDLE_BUNDLE_NAME Lumivane
  MACOSX_BUNDLE_GUI_IDENTIFIER works.vellora.Lumivane
  MACOSX_BUNDLE_SHORT_VERSION_STRING ${PROJECT_VERSION}
  MACOSX_BUNDLE_BUNDLE_VERSION ${PROJECT_VERSION}
  MACOSX_BUNDLE_ICON_FILE icon.icns
  XCODE_ATTRIBUTE_CODE_SIGN_ENTITLEMENTS ${PROJECT_SOURCE_DIR}/cmake/macos/lumivane.entitlements)
# The assets go into Resources; resource_base() looks for them there from Contents/MacOS.
file(GLOB_RECURSE bundle_assets RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/assets/*)
foreach(asset ${bundle_assets})
  get_filename_component(folder ${asset} DIRECTORY)
  target_sources(lumivane PRIVATE ${PROJECT_SOURCE_DIR}/${asset})
  set_source_files_properties(${PROJECT_SOURCE_DIR}/${asset} PROPERTIES MACOSX_PACKAGE_LOCATION Resources/${folder})
endforeach()
