# What riduci.exe carries beside its code: riduci's icon, an Italian version block and its
# application manifest, compiled from src/riduci.rc.in into riduci_windows_resources, which the
# program's target lists among its sources.
enable_language(RC)
# Explorer, the taskbar and the console's title bar each pick the size they show; icotool
# (icoutils) packs them into one .ico.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
set(riduci_ico ${riduci_generated}/riduci.ico)
set(riduci_ico_images)
foreach(size 16 24 32 48 256)
  riduci_icon_png(${size} ${riduci_generated}/riduci-${size}.png)
  list(APPEND riduci_ico_images ${riduci_generated}/riduci-${size}.png)
endforeach()
# The largest image is kept as PNG, as Windows Vista and later read it; the others as bitmaps,
# which every Windows reads.
list(POP_BACK riduci_ico_images riduci_ico_large)
add_custom_command(
  OUTPUT ${riduci_ico}
  COMMAND ${ICOTOOL} --create --output=${riduci_ico} ${riduci_ico_images} --raw=${riduci_ico_large}
  DEPENDS ${riduci_ico_images} ${riduci_ico_large} VERBATIM)

set(riduci_manifest ${riduci_generated}/riduci.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/src/riduci.exe.manifest.in ${riduci_manifest} @ONLY)
set(riduci_windows_resources ${riduci_generated}/riduci.rc)
configure_file(${PROJECT_SOURCE_DIR}/src/riduci.rc.in ${riduci_windows_resources} @ONLY)
set_source_files_properties(${riduci_windows_resources} PROPERTIES OBJECT_DEPENDS ${riduci_ico})
