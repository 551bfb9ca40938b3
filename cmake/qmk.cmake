# Helpers shared by every library folder.
#
# qmk_add_library(NAME [DEPS ...]): a static library of every *.cpp in the calling folder
#   (tests/ excluded); public headers are included as "folder/module.h" from the source root.
# qmk_add_tests(NAME LABEL [CORE] [SHARDS N] [DEPS ...]): one GoogleTest executable of every
#   tests/*.cpp. CTest runs it as N entries NAME.shard_K (default 4), each a whole process running
#   its share of the cases in a shuffled order, labelled LABEL, so `ctest -L LABEL` runs one
#   library's tests and no case can depend on running alone or on what an earlier case left.
#   Whole processes, because under the sanitizers starting a process per case cost more than the
#   cases themselves. Cases with "Slow" in their suite or name run one per entry with the label
#   "slow" instead (`ctest -LE slow` skips them). -DQMK_TEST_PER_CASE=ON registers every other case
#   as its own entry too, for `ctest -R CASE` while working on one.
#   CORE executables also get a check that they never link Qt.
# qmk_test_code(TARGET): compiles a target of test code without optimisation.
# qmk_test_headers(TARGET): precompiles GoogleTest and the standard headers the tests use on a
#   target every test executable of its kind reuses.
# qmk_install_program(TARGET ...): see qmk_install.cmake.
# qmk_add_layering_check(): a CTest check that fails when a source includes a header of a library
#   above its own (scripts/check_layers.py), and the tests of that check; beside it the check that
#   no expression reads one result buffer twice (scripts/check_buffers.py), the sources' layout
#   by the pinned clang-format (scripts/check_format.py), and the tests of each.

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
    cmake_parse_arguments(ARG "CORE" "SHARDS" "DEPS" ${ARGN})
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 4)
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    add_executable(${name} ${srcs})
    # Test executables stay beside their library: the program folder holds programs only.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qmk_testsupport GTest::gtest GTest::gmock)
    qmk_test_code(${name})
    # Every test file parses GoogleTest's headers: one precompiled copy serves every test
    # executable of the same kind (core, or Qt with its position-independent code).
    if(ARG_CORE)
        target_precompile_headers(${name} REUSE_FROM qmk_testsupport)
    elseif(TARGET qmk_ui_test_env)
        target_precompile_headers(${name} REUSE_FROM qmk_ui_test_env)
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.shard_${shard}
                 COMMAND ${name} --gtest_shuffle --gtest_brief=1 --gtest_filter=-*Slow*
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${name}.shard_${shard} PROPERTIES LABELS ${label} TIMEOUT 1200
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    gtest_discover_tests(${name}
        TEST_FILTER "*Slow*"
        PROPERTIES LABELS slow
        DISCOVERY_TIMEOUT 120
        DISCOVERY_MODE PRE_TEST)
    if(QMK_TEST_PER_CASE)
        gtest_discover_tests(${name}
            TEST_FILTER "-*Slow*"
            PROPERTIES LABELS "${label};per_case"
            DISCOVERY_TIMEOUT 120
            DISCOVERY_MODE PRE_TEST)
    endif()
    if(ARG_CORE)
        add_test(NAME ${name}.links_no_qt
                 COMMAND sh -c "! ldd \"$1\" | grep -q 'libQt'" sh $<TARGET_FILE:${name}>)
        set_tests_properties(${name}.links_no_qt PROPERTIES LABELS ${label})
    endif()
endfunction()

# Test code is never the hot part of a run, and under the sanitizers optimising GoogleTest's
# expanded assertions took about 40% of a test file's compile. The libraries under test keep the
# build's own level. The precompiled header's owner gets the same level, or GCC would refuse it.
function(qmk_test_code target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# Qt's headers are not precompiled: with the sanitizers on, code generation dominates the Qt
# layers' compile and a precompiled Qt header saved no measurable time.
function(qmk_test_headers target)
    qmk_test_code(${target})
    target_precompile_headers(${target} PRIVATE
        <gtest/gtest.h> <string> <vector> <memory> <functional> <chrono> <thread> <cstdio>
        <cstdlib> <cstring>)
endfunction()

# A source check run by a script over the tree (scripts/NAME.py) and the script's own tests
# (scripts/NAME_test.py), as the CTest entries PREFIX.CHECK and PREFIX.checker.
function(qmk_add_script_check prefix check script labels timeout)
    add_test(NAME ${prefix}.${check}
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/${script}.py
                     ${PROJECT_SOURCE_DIR})
    add_test(NAME ${prefix}.checker
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/${script}_test.py)
    set_tests_properties(${prefix}.${check} ${prefix}.checker PROPERTIES
        LABELS "${labels}" TIMEOUT ${timeout})
endfunction()

function(qmk_add_layering_check)
    if(NOT QMK_TESTS)
        return()
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    qmk_add_script_check(layering includes_point_down check_layers layering 120)
    # Beside it: no expression reads one of the modules' result buffers twice.
    qmk_add_script_check(buffers read_once_per_expression check_buffers "layering;buffers" 120)
    # And every C++ source laid out as .clang-format says, by the pinned clang-format.
    qmk_add_script_check(format sources_as_clang_format_lays_them_out check_format
                         "layering;format" 300)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/qmk_install.cmake)
