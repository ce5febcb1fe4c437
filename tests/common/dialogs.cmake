# The small dialogs: confirm, reload-last-show, slider and string entry.
bx_add_test(smalldialogs_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_smalldialogs.cpp
  LIBS oxcommon)
# Every question of the program on a real Escape, then a real Return.
bx_add_test(questions_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_questions_gui.cpp
  LIBS oxcommon X11)
set_tests_properties(questions_test PROPERTIES RUN_SERIAL TRUE)  # real key presses, a window manager
bx_add_font_scale_run(questions_test 1.35)
