# The print sheet: its HTML without a window, and the preview under a display.
bx_add_test(printsheet_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_printsheet.cpp
  LIBS bxwidgets)
bx_add_test(printsheet_gui_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_printsheet_gui.cpp
  LIBS bxwidgets)
set_tests_properties(printsheet_gui_test PROPERTIES RUN_SERIAL TRUE)  # a real key press
bx_add_font_scale_run(printsheet_gui_test 1.35)
