# The filter field: its completion and history engine without a window, and
# the control itself under a display.
bx_add_test(filtercompletion_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filtercompletion.cpp
  LIBS bxdataview)
bx_add_test(filtercombo_gui_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filtercombo_gui.cpp
  LIBS bxdataview)
# Sends real key presses through the display server: another test taking the focus would steal them.
set_tests_properties(filtercombo_gui_test PROPERTIES RUN_SERIAL TRUE)
bx_add_font_scale_run(filtercombo_gui_test 1.35)
