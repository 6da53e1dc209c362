# riduci's icon is drawn once, as a vector (packaging/icon/riduci.svg); rsvg-convert
# (librsvg2-bin) renders every size that the packages and the page's app ask for.
set(riduci_icon ${PROJECT_SOURCE_DIR}/packaging/icon/riduci.svg)
find_program(RSVG_CONVERT rsvg-convert)

# Renders a drawing, riduci's icon unless a third argument names another, SIZE pixels square into
# OUTPUT.
function(riduci_icon_png size output)
  set(drawing ${riduci_icon})
  if(ARGC GREATER 2)
    set(drawing ${ARGV2})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${output} ${drawing}
    DEPENDS ${drawing} VERBATIM)
endfunction()
