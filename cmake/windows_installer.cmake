# Makes the Windows installer (cmake -P, called by the target "installer"): installs the
# build into a fresh folder as the zip holds it, lists its files for the installer and the
# uninstaller, and runs makensis on cmake/installer.nsi.
set(_stage ${BUILD_DIR}/installer-stage)
file(REMOVE_RECURSE ${_stage})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${_stage} --strip
                RESULT_VARIABLE _failed OUTPUT_QUIET)
if(_failed)
  message(FATAL_ERROR "installing into ${_stage} failed")
endif()

# Backslashes for Windows; a quote or a dollar sign would need escaping, and no file has one.
file(GLOB_RECURSE _files RELATIVE ${_stage} ${_stage}/*)
list(SORT _files)
set(_install "!macro NahtsteinInstallFiles\n")
set(_remove "!macro NahtsteinRemoveFiles\n")
set(_dirs "")
set(_current_dir "-")
foreach(_file ${_files})
  if(_file MATCHES "[\"$`]")
    message(FATAL_ERROR "file name the installer cannot hold: ${_file}")
  endif()
  get_filename_component(_dir ${_file} DIRECTORY)
  string(REPLACE "/" "\\" _win_dir "${_dir}")
  string(REPLACE "/" "\\" _win_file "${_file}")
  if(NOT _dir STREQUAL _current_dir)
    if(_dir STREQUAL "")
      string(APPEND _install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND _install "  SetOutPath \"$INSTDIR\\${_win_dir}\"\n")
    endif()
    set(_current_dir ${_dir})
  endif()
  string(APPEND _install "  File \"${_stage}/${_file}\"\n")
  string(APPEND _remove "  Delete \"$INSTDIR\\${_win_file}\"\n")
  # Every folder on the way, for removing them (when empty) deepest first.
  while(NOT _dir STREQUAL "")
    list(APPEND _dirs ${_dir})
    get_filename_component(_dir ${_dir} DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES _dirs)
list(SORT _dirs)
list(REVERSE _dirs)
foreach(_dir ${_dirs})
  string(REPLACE "/" "\\" _win_dir "${_dir}")
  string(APPEND _remove "  RMDir \"$INSTDIR\\${_win_dir}\"\n")
endforeach()
string(APPEND _install "!macroend\n")
string(APPEND _remove "!macroend\n")
file(WRITE ${BUILD_DIR}/installer-files.nsh "${_install}${_remove}")

execute_process(COMMAND ${MAKENSIS} -V2 -NOCD -DVERSION=${VERSION} -DVERSION_NUMBERS=${VERSION_NUMBERS}
                        -DBITS=${BITS} -DFILES=${BUILD_DIR}/installer-files.nsh -DICON=${ICON}
                        -DOUTFILE=${OUTFILE} ${SCRIPT}
                RESULT_VARIABLE _failed)
if(_failed)
  message(FATAL_ERROR "makensis failed")
endif()
