# A helper program for hand-taken screenshots of the filter field and the
# print preview; built with the tests, not run by them.
add_executable(bx_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_compile_options(bx_screenshots PRIVATE ${BX_WARNINGS})
target_include_directories(bx_screenshots PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(bx_screenshots PRIVATE bxdataview bxwidgets)
