# Channel tables: the window-free rules, then the tables themselves.
bx_add_test(channeltablelogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channeltablelogic.cpp
  LIBS oxsettingspanel oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(channeltables_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channeltables.cpp
  LIBS oxsettingspanel oxcommon oxorvaneobjects bxwidgets bxdataview bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(devicechanneltables_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devicetables.cpp
  LIBS oxsettingspanel oxcommon oxorvaneobjects bxacn bxwidgets bxdataview bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(channelmergeburst_test LABEL gui TIMEOUT 600  # 3000 owners, slow on a busy machine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channelmergeburst.cpp
  LIBS oxsettingspanel oxcommon oxorvaneobjects bxwidgets bxdataview bxpropertygridbaseclasses bxobject wx::gui)
# Times adds of many owners against fewer; other tests must not compete.
set_tests_properties(channelmergeburst_test PROPERTIES RUN_SERIAL TRUE)
# Real clicks on the tables and the user list; other windows must not take them.
bx_add_test(channelclicks_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channelclicks.cpp
  LIBS oxsettingspanel oxcommon oxorvaneobjects bxwidgets bxdataview bxpropertygridbaseclasses bxobject wx::gui)
set_tests_properties(channelclicks_test PROPERTIES RUN_SERIAL TRUE)
bx_add_test(splitlogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_splitlogic.cpp
  LIBS oxsettingspanel)
