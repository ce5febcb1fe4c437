# The object lists: their order without a window, and the lists themselves
# under a display.
bx_add_test(listcompare_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listcompare.cpp
  LIBS bxdataview)
bx_add_test(objectlists_gui_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_baselist_gui.cpp
  LIBS bxdataview)
set_tests_properties(objectlists_gui_test PROPERTIES RUN_SERIAL TRUE)  # clicks for real
