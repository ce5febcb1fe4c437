# The group and user wizards: their logic over the pools, and the wizards.
bx_add_test(wizardlogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wizardlogic.cpp
  LIBS oxcommon)
bx_add_test(orvanewizards_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_orvanewizards.cpp
  LIBS oxcommon X11)
set_tests_properties(orvanewizards_test PROPERTIES RUN_SERIAL TRUE)  # real keys, clicks and a window manager
bx_add_font_scale_run(orvanewizards_test 1.35)
