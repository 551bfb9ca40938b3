# Installing the suite into one folder, as it is built into one (bin/ of the build tree): the
# picker starts its siblings from its own folder, and every program registers the picker of its
# own folder as the portfolio handler.
#
# qmk_install_program(TARGET [MENU_NAME name] [COMMENT text]): installs the program into
#   <prefix>/lib/qmk; a windowed program (MENU_NAME given) also gets its menu entry
#   <prefix>/share/applications/qmk-<program>.desktop, whose Exec is the installed path.
#   No MimeType: each program registers the portfolio type for its user at start.
#   The programs installed are listed in <build>/qmk_programs.txt, one "name<TAB>windowed|plain"
#   line each (and "name<TAB>data" for the data files of qmk_install_data), for the install test.

set(QMK_PROGRAM_FOLDER lib/qmk)
set(QMK_DESKTOP_ENTRY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/desktop_entry.cmake)

function(qmk_install_program target)
    cmake_parse_arguments(ARG "" "MENU_NAME;COMMENT" "" ${ARGN})
    install(TARGETS ${target} RUNTIME DESTINATION ${QMK_PROGRAM_FOLDER})
    set(kind plain)
    if(ARG_MENU_NAME)
        set(kind windowed)
        # Written at install time: the prefix is known only then (cmake --install --prefix).
        install(CODE "
            set(QMK_ENTRY_PROGRAM [==[$<TARGET_FILE_NAME:${target}>]==])
            set(QMK_ENTRY_FOLDER [==[${QMK_PROGRAM_FOLDER}]==])
            set(QMK_ENTRY_NAME [==[${ARG_MENU_NAME}]==])
            set(QMK_ENTRY_COMMENT [==[${ARG_COMMENT}]==])
            include([==[${QMK_DESKTOP_ENTRY_SCRIPT}]==])")
    endif()
    set_property(GLOBAL APPEND PROPERTY QMK_PROGRAMS "$<TARGET_FILE_NAME:${target}>\t${kind}")
    get_property(listed GLOBAL PROPERTY QMK_PROGRAM_LIST_DEFERRED)
    if(NOT listed)
        set_property(GLOBAL PROPERTY QMK_PROGRAM_LIST_DEFERRED TRUE)
        cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qmk_write_program_list)
    endif()
endfunction()

# qmk_install_data(TARGET FILE): a data file the programs read from their own folder (the
#   sample portfolio): copied beside TARGET in the build's program folder after each build and
#   installed into <prefix>/lib/qmk; listed as "name<TAB>data".
function(qmk_install_data target file)
    get_filename_component(name ${file} NAME)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} $<TARGET_FILE_DIR:${target}>/${name})
    install(FILES ${file} DESTINATION ${QMK_PROGRAM_FOLDER})
    set_property(GLOBAL APPEND PROPERTY QMK_PROGRAMS "${name}	data")
endfunction()

# Runs once every folder has added its programs.
function(_qmk_write_program_list)
    get_property(programs GLOBAL PROPERTY QMK_PROGRAMS)
    list(JOIN programs "\n" text)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/qmk_programs.txt CONTENT "${text}\n")
endfunction()
