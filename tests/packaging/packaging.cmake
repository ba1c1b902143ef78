# Packaging test: install into a temporary prefix, build an example against
# the installed package with find_package(sketra) and with pkg-config, run
# both programs.
# The programs are driven through the window tool the example tests use.
add_test(NAME packaging_install_and_build
  COMMAND ${CMAKE_COMMAND} -E env EXAMPLE_X_TOOL=$<TARGET_FILE:sketra_x_window_tool>
          bash ${CMAKE_CURRENT_LIST_DIR}/packaging_test.sh ${PROJECT_BINARY_DIR}
          ${PROJECT_SOURCE_DIR}/examples/minimal_plot.cpp ${SKETRA_TEST_FONT})
set_tests_properties(packaging_install_and_build PROPERTIES TIMEOUT 600
                     RESOURCE_LOCK sketra_x_pointer)

# Only the library's prefixed names leave the archive (nm on the built
# archive, the file that is installed).
add_test(NAME exported_symbols
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exported_symbols.sh $<TARGET_FILE:sketra> ${CMAKE_NM})
set_tests_properties(exported_symbols PROPERTIES TIMEOUT 120)

# The check itself, on archives it plants and compiles unoptimised: what
# the library may export passes, each kind of foreign name is named.
add_test(NAME exported_symbols_self_check
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/exported_symbols_self_check.sh ${CMAKE_CXX_COMPILER}
          ${CMAKE_AR} ${CMAKE_NM})
set_tests_properties(exported_symbols_self_check PROPERTIES TIMEOUT 120)

# The layering: no object of the archive calls into a layer above its own
# (the table of layers at the top of Src/sketra_internal.h), and the check
# itself names a planted upward call.
if(DEFINED Python3_EXECUTABLE)
  set(SKETRA_TEST_PYTHON ${Python3_EXECUTABLE})
else()
  set(SKETRA_TEST_PYTHON python3)
endif()
add_test(NAME layering
  COMMAND ${SKETRA_TEST_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/layering.py $<TARGET_FILE:sketra>
          ${PROJECT_SOURCE_DIR}/Src ${CMAKE_NM})
add_test(NAME layering_self_check
  COMMAND ${SKETRA_TEST_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/layering.py --self-check
          ${CMAKE_CXX_COMPILER} ${CMAKE_AR} ${CMAKE_NM})
set_tests_properties(layering layering_self_check PROPERTIES TIMEOUT 120)

# The Python tests and examples of a build whose flags ask for a sanitizer
# (configured afresh in a temporary directory) are skipped with their reason.
if(SKETRA_BUILD_PYTHON)
  add_test(NAME sanitized_python_tests_skip
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/sanitized_python_tests.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_COMMAND} ${CMAKE_CTEST_COMMAND})
  set_tests_properties(sanitized_python_tests_skip PROPERTIES TIMEOUT 600)
endif()
