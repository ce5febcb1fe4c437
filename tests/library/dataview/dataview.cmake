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
# Timing figures; alone, so that other tests do not distort them.
bx_add_test(dataviewscale_test LABEL gui
  SOURCES test_dataviewscale.cpp
  LIBS bxdataview bxpropertygridbaseclasses bxobject wx::gui)
set_tests_properties(dataviewscale_test PROPERTIES RUN_SERIAL TRUE)
bx_add_test(columnfit_test LABEL unit
  SOURCES test_columnfit.cpp
  LIBS bxdataview wx::base)
