# What the frame's file commands and start-up do besides their main work.
bx_add_test(framebehaviours_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_framebehaviours_gui.cpp
  LIBS oxcommon)
# The stacking order of windows is read from the X server.
find_package(X11 QUIET)
if(X11_FOUND)
  target_link_libraries(framebehaviours_test PRIVATE X11::X11)
  target_compile_definitions(framebehaviours_test PRIVATE BX_TEST_HAS_X11)
endif()
