# sketra_x_window_tool: keys, searches and screenshots of one X window for
# the screen tests, the example smoke tests, scripts/gallery and scripts/run,
# tolerant of the window going away (tests/examples/x_window_tool.cpp).
# Built by default only with the tests or the examples.
find_package(X11)
if(X11_FOUND)
  add_executable(sketra_x_window_tool ${CMAKE_CURRENT_LIST_DIR}/x_window_tool.cpp)
  target_link_libraries(sketra_x_window_tool PRIVATE X11::X11 ${CMAKE_DL_LIBS})
  if(NOT SKETRA_BUILD_TESTS AND NOT SKETRA_BUILD_EXAMPLES)
    set_target_properties(sketra_x_window_tool PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
