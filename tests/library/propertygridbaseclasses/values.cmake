# Tests of the enum, edit-enum, integer, unsigned, string and IP-address
# property classes (included by this folder's CMakeLists.txt).
bx_add_test(valueproperties_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_enumproperty.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_intproperty.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_stringproperty.cpp
  LIBS bxpropertygridbaseclasses bxobject)
