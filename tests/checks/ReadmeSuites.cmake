# Every file of tests/ that defines GoogleTest tests (in console, loader,
# platform, desktop and support/selftest) is named in README.md's map of
# suites as `<folder>/<file>`.
# cmake -DREADME=<tests/README.md> -DTESTS=<tests folder> -P ReadmeSuites.cmake
file(READ ${README} text)
file(GLOB_RECURSE sources RELATIVE ${TESTS}
     ${TESTS}/console/*.cpp ${TESTS}/loader/*.cpp ${TESTS}/platform/*.cpp ${TESTS}/desktop/*.cpp
     ${TESTS}/support/selftest/*.cpp)
list(SORT sources)
set(suites "")
set(missing "")
foreach(source IN LISTS sources)
  file(STRINGS ${TESTS}/${source} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
  if(NOT tests)
    continue()
  endif()
  list(APPEND suites ${source})
  string(FIND "${text}" "`${source}`" at)
  if(at EQUAL -1)
    list(APPEND missing ${source})
  else()
    message(STATUS "${source}: in the map")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "no test file found under ${TESTS}")
endif()
if(missing)
  string(JOIN ", " missing ${missing})
  message(FATAL_ERROR "tests/README.md's map of suites misses: ${missing}")
endif()
