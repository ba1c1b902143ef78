# Smoke tests of the example programs that show a window (every
# examples/*.cpp but the headless_* ones, which draw without a display and
# end by themselves): each runs on the test display for a few frames, must
# show a picture that is not empty and must end with status 0 on Escape.
# They share the display's pointer and grab the screen, so they run one
# at a time (and not beside the other screen-grabbing tests).
file(GLOB SKETRA_EXAMPLE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.cpp)
foreach(source ${SKETRA_EXAMPLE_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  if(name MATCHES "^headless_")
    continue()
  endif()
  add_test(NAME example_${name}
    COMMAND ${CMAKE_COMMAND} -E env EXAMPLE_X_TOOL=$<TARGET_FILE:sketra_x_window_tool>
            bash ${CMAKE_CURRENT_LIST_DIR}/smoke_test.sh $<TARGET_FILE:${name}>
            ${SKETRA_TEST_FONT} ${name})
  set_tests_properties(example_${name} PROPERTIES TIMEOUT 120 RESOURCE_LOCK "sketra_x_pointer;sketra_screen")
endforeach()
