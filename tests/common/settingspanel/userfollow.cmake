# The user channel table follows its users when they change elsewhere.
bx_add_test(userchannelfollow_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_userchannelfollow.cpp
  LIBS oxsettingspanel oxcommon oxorvaneobjects bxwidgets bxdataview bxpropertygridbaseclasses bxobject wx::gui)
# Times changes with few and with many users selected; others must not compete.
set_tests_properties(userchannelfollow_test PROPERTIES RUN_SERIAL TRUE)
