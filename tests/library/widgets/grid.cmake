# The property grid and the wizard framework.
bx_add_test(propertygrid_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_propertygrid.cpp
  LIBS bxwidgets bxpropertygridbaseclasses bxobject)
bx_add_test(wizard_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_wizard.cpp
  LIBS bxwidgets)
set_tests_properties(wizard_test PROPERTIES RUN_SERIAL TRUE)  # real key presses
bx_add_font_scale_run(wizard_test 1.35)
