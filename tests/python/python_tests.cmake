# The Python module's tests (Debian's pytest, under Python's development
# mode) and the Python examples, run headless by CTest like the C++ tests.
# pytest's "no tests collected" status (5) fails like any other.
set(SKETRA_RUN_PYTHON ${CMAKE_CURRENT_LIST_DIR}/run_python.sh
  $<TARGET_FILE_DIR:sketra_python> ${SKETRA_TEST_FONT} ${Python3_EXECUTABLE} -X dev)
add_test(NAME test_python
  COMMAND ${SKETRA_RUN_PYTHON} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(test_python PROPERTIES TIMEOUT 1200)

# Each example draws a few frames without a display and ends by itself.
foreach(example random_walk reaction_diffusion headless_figure)
  add_test(NAME python_example_${example}
    COMMAND ${SKETRA_RUN_PYTHON} ${PROJECT_SOURCE_DIR}/examples/python/${example}.py
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(python_example_${example} PROPERTIES TIMEOUT 600
    ENVIRONMENT "SKETRA_HEADLESS=1;SKETRA_EXAMPLE_FRAMES=3;SKETRA_EXAMPLE_OUTPUT=${PROJECT_BINARY_DIR}/python/example_output")
endforeach()
