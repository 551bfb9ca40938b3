# Helpers shared by every library folder.
#
# qmk_add_library(NAME [DEPS ...]): a static library of every *.cpp in the calling folder
#   (tests/ excluded); public headers are included as "folder/module.h" from the source root.
# qmk_add_tests(NAME LABEL [DEPS ...]): one GoogleTest executable of every tests/*.cpp, each test
#   case registered with CTest under LABEL so that `ctest -L LABEL` runs one library's tests;
#   cases with "Slow" in their suite or name get the label "slow" instead.
#   A third CTest entry per executable, NAME.whole_process, runs every case in one process in a
#   shuffled order (the slow cases left out), so that no case depends on running alone or on
#   what an earlier case left.
#   CORE executables also get a check that they never link Qt.
# qmk_test_headers(TARGET): precompiles GoogleTest and the standard headers the tests use on a
#   target every test executable of its kind reuses.
# qmk_install_program(TARGET ...): see qmk_install.cmake.
# qmk_add_layering_check(): a CTest check that fails when a source includes a header of a library
#   above its own (scripts/check_layers.py), and the tests of that check.

function(qmk_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

function(qmk_add_tests name label)
    if(NOT QMK_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "CORE" "" "DEPS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    add_executable(${name} ${srcs})
    # Test executables stay beside their library: the program folder holds programs only.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qmk_testsupport GTest::gtest GTest::gmock)
    # Every test file parses GoogleTest's headers: one precompiled copy serves every test
    # executable of the same kind (core, or Qt with its position-independent code).
    if(ARG_CORE)
        target_precompile_headers(${name} REUSE_FROM qmk_testsupport)
    elseif(TARGET qmk_ui_test_env)
        target_precompile_headers(${name} REUSE_FROM qmk_ui_test_env)
    endif()
    gtest_discover_tests(${name}
        TEST_FILTER "-*Slow*"
        PROPERTIES LABELS ${label}
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
    # Test cases whose suite or name holds "Slow" carry the label "slow" instead (one label: the
    # discovery cannot pass a list), so that a quick run can leave them out (ctest -LE slow).
    gtest_discover_tests(${name}
        TEST_FILTER "*Slow*"
        PROPERTIES LABELS slow
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
    add_test(NAME ${name}.whole_process
             COMMAND ${name} --gtest_shuffle --gtest_brief=1 --gtest_filter=-*Slow*
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.whole_process PROPERTIES LABELS "${label};whole_process"
                         TIMEOUT 1200)
    if(ARG_CORE)
        add_test(NAME ${name}.links_no_qt
                 COMMAND sh -c "! ldd \"$1\" | grep -q 'libQt'" sh $<TARGET_FILE:${name}>)
        set_tests_properties(${name}.links_no_qt PROPERTIES LABELS ${label})
    endif()
endfunction()

# Qt's headers are not precompiled: with the sanitizers on, code generation dominates the Qt
# layers' compile and a precompiled Qt header saved no measurable time.
function(qmk_test_headers target)
    target_precompile_headers(${target} PRIVATE
        <gtest/gtest.h> <string> <vector> <memory> <functional> <chrono> <thread> <cstdio>
        <cstdlib> <cstring>)
endfunction()

function(qmk_add_layering_check)
    if(NOT QMK_TESTS)
        return()
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_test(NAME layering.includes_point_down
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers.py
                     ${PROJECT_SOURCE_DIR})
    add_test(NAME layering.checker
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/check_layers_test.py)
    set_tests_properties(layering.includes_point_down layering.checker PROPERTIES
        LABELS layering TIMEOUT 120)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/qmk_install.cmake)
