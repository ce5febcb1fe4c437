bx_add_test(dvmodel_test LABEL unit
  SOURCES test_dvmodel.cpp
  LIBS bxdataview bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(filterdataview_test LABEL gui
  SOURCES test_filterdataview.cpp
  LIBS bxdataview bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(dataviewclicks_test LABEL gui
  SOURCES test_dataviewclicks.cpp
  LIBS bxdataview bxpropertygridbaseclasses bxobject wx::gui)
set_tests_properties(dataviewclicks_test PROPERTIES RUN_SERIAL TRUE)
