# Install-time script: writes the menu entry of one windowed program.
# In: QMK_ENTRY_PROGRAM (file name), QMK_ENTRY_FOLDER (below the prefix), QMK_ENTRY_NAME,
# QMK_ENTRY_COMMENT (may be empty), and CMAKE_INSTALL_PREFIX as cmake --install sets it.

# A desktop-entry value: no line break may end the entry early.
function(_qmk_entry_value text out)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One Exec argument, quoted as the programs quote the portfolio handler's: the reserved
# characters escaped, '%' doubled so it is no field code, then the entry's own escaping.
function(_qmk_exec_argument arg out)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(REPLACE "`" "\\`" arg "${arg}")
    string(REPLACE "$" "\\$" arg "${arg}")
    string(REPLACE "%" "%%" arg "${arg}")
    _qmk_entry_value("\"${arg}\"" quoted)
    set(${out} "${quoted}" PARENT_SCOPE)
endfunction()

get_filename_component(_qmk_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(REGEX REPLACE "(.)/+$" "\\1" _qmk_prefix "${_qmk_prefix}")
_qmk_exec_argument("${_qmk_prefix}/${QMK_ENTRY_FOLDER}/${QMK_ENTRY_PROGRAM}" _qmk_exec)
_qmk_entry_value("${QMK_ENTRY_NAME}" _qmk_name)
set(_qmk_entry "[Desktop Entry]\nType=Application\nName=${_qmk_name}\n")
if(NOT QMK_ENTRY_COMMENT STREQUAL "")
    _qmk_entry_value("${QMK_ENTRY_COMMENT}" _qmk_comment)
    string(APPEND _qmk_entry "Comment=${_qmk_comment}\n")
endif()
string(APPEND _qmk_entry "Exec=${_qmk_exec}\nTerminal=false\nCategories=Office;Finance;\n")

get_filename_component(_qmk_stem "${QMK_ENTRY_PROGRAM}" NAME_WE)
set(_qmk_file "$ENV{DESTDIR}${_qmk_prefix}/share/applications/qmk-${_qmk_stem}.desktop")
message(STATUS "Installing: ${_qmk_file}")
file(WRITE "${_qmk_file}" "${_qmk_entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${_qmk_file}")
