# The Python module's tests (Debian's pytest, under Python's development
# mode) and the Python examples, run headless by CTest like the C++ tests.
# pytest's "no tests collected" status (5) fails like any other.
set(SKETRA_RUN_PYTHON ${CMAKE_CURRENT_LIST_DIR}/run_python.sh
  $<TARGET_FILE_DIR:sketra_python> ${SKETRA_TEST_FONT} ${Python3_EXECUTABLE} -X dev)

# A module built with a sanitizer whose runtime must be the first library
# the process loads (address, thread, leak, memory) cannot be imported by an
# ordinary interpreter, whether the sanitizer comes from SKETRA_SANITIZE or
# from flags the user gave: the Python tests and examples are then reported
# as skipped, with the reason, rather than failing.
string(TOUPPER "${CMAKE_BUILD_TYPE}" sketra_build_type)
set(sketra_python_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${sketra_build_type}} \
${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS}")
if(SKETRA_SANITIZE OR sketra_python_flags MATCHES "-fsanitize=[^ ]*(address|thread|leak|memory)")
  set(SKETRA_PYTHON_SKIP_CODE 77)
  set(SKETRA_RUN_PYTHON sh -c "echo 'skipped: the module is built with a sanitizer whose \
runtime an ordinary Python interpreter does not load first' && exit ${SKETRA_PYTHON_SKIP_CODE}"
    sketra_python_skipped)
endif()
add_test(NAME test_python
  COMMAND ${SKETRA_RUN_PYTHON} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(test_python PROPERTIES TIMEOUT 1200)
if(DEFINED SKETRA_PYTHON_SKIP_CODE)
  set_tests_properties(test_python PROPERTIES SKIP_RETURN_CODE ${SKETRA_PYTHON_SKIP_CODE})
endif()

# Each example draws a few frames without a display and ends by itself.
foreach(example random_walk reaction_diffusion headless_figure)
  add_test(NAME python_example_${example}
    COMMAND ${SKETRA_RUN_PYTHON} ${PROJECT_SOURCE_DIR}/examples/python/${example}.py
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(python_example_${example} PROPERTIES TIMEOUT 600
    ENVIRONMENT "SKETRA_HEADLESS=1;SKETRA_EXAMPLE_FRAMES=3;SKETRA_EXAMPLE_OUTPUT=${PROJECT_BINARY_DIR}/python/example_output")
  if(DEFINED SKETRA_PYTHON_SKIP_CODE)
    set_tests_properties(python_example_${example} PROPERTIES
      SKIP_RETURN_CODE ${SKETRA_PYTHON_SKIP_CODE})
  endif()
endforeach()
