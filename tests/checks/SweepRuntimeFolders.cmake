# The last step of a test run: removes this user's test process folders
# (tests/support/RuntimeFolder.h) whose process has gone, those of processes
# killed outright (a test's time-out) or ended without running their
# destructors. A folder whose process still runs is left to it.
# cmake -P SweepRuntimeFolders.cmake
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(temp "$ENV{TMPDIR}")
else()
  set(temp /tmp)
endif()
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE idFound)
if(NOT idFound EQUAL 0 OR NOT uid MATCHES "^[0-9]+$")
  message(FATAL_ERROR "cannot tell this user's id")
endif()
file(GLOB folders LIST_DIRECTORIES true "${temp}/vextral-test-${uid}-*")
set(removed 0)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}"
     OR NOT name MATCHES "^vextral-test-${uid}-([0-9]+)-[^/]+$")
    continue()
  endif()
  if(EXISTS "/proc/${CMAKE_MATCH_1}")
    continue()
  endif()
  # A test may have left a folder of its own without write permission.
  execute_process(COMMAND find "${folder}" -type d -exec chmod u+rwx {} +)
  file(REMOVE_RECURSE "${folder}")
  if(EXISTS "${folder}")
    message(FATAL_ERROR "cannot remove ${folder}")
  endif()
  math(EXPR removed "${removed} + 1")
endforeach()
message(STATUS "${removed} folder(s) of ended test processes removed from ${temp}")
