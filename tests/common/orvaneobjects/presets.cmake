# The security, colour, generic and user-interface presets.
bx_add_test(presets_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_securitysetting.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_colorsetting.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_uisetting.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject bxnetwork)
# The user.
bx_add_test(users_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_user.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject)
# A whole configuration of users and groups in XML; heavy, so it runs alone.
bx_add_test(config_roundtrip_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_config_roundtrip.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject)
set_tests_properties(config_roundtrip_test PROPERTIES RUN_SERIAL TRUE)
# The interface colours applied to windows, and the dialog picture.
bx_add_test(interface_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_interface.cpp
  LIBS oxorvaneobjects wx::gui)
# Timing guard: kept in its own program so that it runs on its own.
bx_add_test(users_scaling_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_user_scaling.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject)
set_tests_properties(users_scaling_test PROPERTIES RUN_SERIAL TRUE)
# What a loaded user keeps on the heap; its own program, so that nothing
# else allocates while it counts.
bx_add_test(users_memory_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_user_memory.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
