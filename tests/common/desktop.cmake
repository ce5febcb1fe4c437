# The main window and the dialogs as desktop windows: decorations, resizing,
# where the dialogs open and Escape.
bx_add_test(desktopwindow_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_desktopwindow_gui.cpp
  LIBS oxcommon)
set_tests_properties(desktopwindow_test PROPERTIES RUN_SERIAL TRUE)  # real key presses
bx_add_font_scale_run(desktopwindow_test 1.35)
