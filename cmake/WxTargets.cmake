# CMake 3.25's FindwxWidgets gives one flat list of libraries. We want one
# target per group of toolkit libraries, so that code which needs only the
# base library (the object model, the network stack) does not link the GUI.
#   wx::base   base, xml, net
#   wx::gui    the above plus core, aui, propgrid, html
function(_bx_wx_target target)
  set(wxWidgets_CONFIG_OPTIONS --toolkit=gtk3)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(defs ${wxWidgets_DEFINITIONS})
  if(wxWidgets_DEFINITIONS_DEBUG)
    list(APPEND defs ${wxWidgets_DEFINITIONS_DEBUG})
  endif()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
    INTERFACE_COMPILE_DEFINITIONS "${defs}"
    INTERFACE_COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}"
    INTERFACE_LINK_LIBRARIES "${wxWidgets_LIBRARIES}")
endfunction()

_bx_wx_target(wx::base xml net base)
_bx_wx_target(wx::gui aui propgrid html core xml net base)
