# The Python package's tests (Debian's pytest, under Python's development
# mode) and the Python examples, run headless by CTest like the C++ tests.
# pytest's "no tests collected" status (5) fails like any other.
set(SKETRA_RUN_PYTHON ${CMAKE_CURRENT_LIST_DIR}/run_python.sh
  ${PROJECT_BINARY_DIR}/python ${SKETRA_TEST_FONT} ${Python3_EXECUTABLE} -X dev)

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
# The flat module's tests share one library started by their conftest; the
# figure layer's tests (figures/) start it their own way, in their own
# process.
add_test(NAME test_python
  COMMAND ${SKETRA_RUN_PYTHON} -m pytest -q -p no:cacheprovider
    --ignore=${CMAKE_CURRENT_LIST_DIR}/figures ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(test_python PROPERTIES TIMEOUT 1200)
add_test(NAME test_python_figures
  COMMAND ${SKETRA_RUN_PYTHON} -m pytest -q -p no:cacheprovider -m "not screen"
    --rootdir=${CMAKE_CURRENT_LIST_DIR}/figures ${CMAKE_CURRENT_LIST_DIR}/figures)
set_tests_properties(test_python_figures PROPERTIES TIMEOUT 1200)
# A shown figure's window, closed with Escape through the real pointer and
# keyboard: alone on the screen, like the other tests that use them.
add_test(NAME test_python_figures_screen
  COMMAND ${SKETRA_RUN_PYTHON} -m pytest -q -p no:cacheprovider -m screen
    --rootdir=${CMAKE_CURRENT_LIST_DIR}/figures ${CMAKE_CURRENT_LIST_DIR}/figures)
set_tests_properties(test_python_figures_screen PROPERTIES TIMEOUT 300
  RESOURCE_LOCK "sketra_screen;sketra_x_pointer")

# Each example draws a few frames without a display and ends by itself.
foreach(example random_walk reaction_diffusion headless_figure everyday_figures)
  add_test(NAME python_example_${example}
    COMMAND ${SKETRA_RUN_PYTHON} ${PROJECT_SOURCE_DIR}/examples/python/${example}.py
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(python_example_${example} PROPERTIES TIMEOUT 600
    ENVIRONMENT "SKETRA_HEADLESS=1;SKETRA_EXAMPLE_FRAMES=3;SKETRA_EXAMPLE_OUTPUT=${PROJECT_BINARY_DIR}/python/example_output")
endforeach()

# The notebook of examples/ executed headless by Debian's jupyter-nbconvert
# and ipykernel, when they are installed (scripts/common.sh installs them).
find_program(SKETRA_JUPYTER jupyter)
if(SKETRA_JUPYTER)
  add_test(NAME python_notebook
    COMMAND ${SKETRA_RUN_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/run_notebook.py
      ${PROJECT_SOURCE_DIR}/examples/everyday_figures.ipynb)
  set_tests_properties(python_notebook PROPERTIES TIMEOUT 900
    ENVIRONMENT "SKETRA_HEADLESS=1")
endif()

# `pip install --no-build-isolation .` from a copy of the sources into a
# fresh virtual environment, then `import sketra` from another folder.
if(DEFINED SKETRA_PYTHON_SKIP_CODE)
  set(SKETRA_PIP_INSTALL_TEST ${SKETRA_RUN_PYTHON})
else()
  set(SKETRA_PIP_INSTALL_TEST ${CMAKE_CURRENT_LIST_DIR}/pip_install_test.sh)
endif()
add_test(NAME python_pip_install
  COMMAND ${SKETRA_PIP_INSTALL_TEST} ${PROJECT_SOURCE_DIR}
    ${SKETRA_TEST_FONT} ${Python3_EXECUTABLE})
set_tests_properties(python_pip_install PROPERTIES TIMEOUT 1800 ENVIRONMENT "SKETRA_HEADLESS=1")

# Every Python test reports itself skipped in a build the interpreter cannot
# load (above).
if(DEFINED SKETRA_PYTHON_SKIP_CODE)
  get_property(sketra_python_tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS sketra_python_tests)
    if(test MATCHES "^(test_python|python_)")
      set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE ${SKETRA_PYTHON_SKIP_CODE})
    endif()
  endforeach()
endif()
