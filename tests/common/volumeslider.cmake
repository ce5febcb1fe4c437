# The volume slider driven with real input, at the usual font and at the
# larger one that some desktops set.
bx_add_test(volumeslider_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_volumeslider_gui.cpp
  LIBS oxcommon)
set_tests_properties(volumeslider_test PROPERTIES RUN_SERIAL TRUE)  # real input
add_test(NAME volumeslider_test_scale135 COMMAND volumeslider_test)
set_tests_properties(volumeslider_test_scale135 PROPERTIES LABELS gui TIMEOUT 300 RUN_SERIAL TRUE
  ENVIRONMENT GDK_DPI_SCALE=1.35)
