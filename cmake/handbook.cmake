# The handbook: docs/handbuch.md as an HTML page with its pictures in <build>/handbuch, the
# folder beside the programs where F1 finds it; every package takes that folder as it is.
# The page is made by cmake/handbook.py with Python's markdown module (python3-markdown).
set(NAHTSTEIN_HANDBOOK_DIR ${CMAKE_BINARY_DIR}/handbuch)
if(NOT DEFINED NAHTSTEIN_MARKDOWN_PYTHON)
  # Debian's markdown module is installed for Debian's own Python, which need not be the
  # first python3 on the PATH.
  set(_found "")
  foreach(_python /usr/bin/python3 python3)
    find_program(_python_path NAMES ${_python} NO_CACHE)
    if(_python_path)
      execute_process(COMMAND ${_python_path} -c "import markdown" RESULT_VARIABLE _no_markdown
                      OUTPUT_QUIET ERROR_QUIET)
      if(_no_markdown EQUAL 0)
        set(_found ${_python_path})
        break()
      endif()
    endif()
    unset(_python_path)
  endforeach()
  set(NAHTSTEIN_MARKDOWN_PYTHON "${_found}" CACHE FILEPATH "Python with the markdown module, for the handbook")
endif()

if(NAHTSTEIN_MARKDOWN_PYTHON)
  file(GLOB _pictures CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
  add_custom_command(
    OUTPUT ${NAHTSTEIN_HANDBOOK_DIR}/handbuch.html
    COMMAND ${NAHTSTEIN_MARKDOWN_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/handbook.py
            ${PROJECT_SOURCE_DIR}/docs/handbuch.md ${NAHTSTEIN_HANDBOOK_DIR} ${NAHTSTEIN_VERSION}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/handbuch.md ${PROJECT_SOURCE_DIR}/cmake/handbook.py ${_pictures}
    COMMENT "Handbook: handbuch/handbuch.html"
    VERBATIM)
  add_custom_target(handbook ALL DEPENDS ${NAHTSTEIN_HANDBOOK_DIR}/handbuch.html)
else()
  message(WARNING "python3-markdown is missing: the handbook (F1) is not built, and the packages "
                  "cannot be made. scripts/setup.sh installs it.")
endif()
