# The command link's wall: a file of console/link/ includes only the link's
# own headers (as "link/X.h"), headers of platform/, standard and Qt headers
# (in angle brackets) and the records the window shares with the link
# (StateRecords.h, ConfigRecords.h). The window's units and generated forms
# are out of its reach. A step of the console library's build
# (console/CMakeLists.txt), run again whenever a file of console/link/ changes.
# cmake -DSOURCE=<repository> -P LinkIncludes.cmake
set(records StateRecords.h ConfigRecords.h)
string(JOIN " and " recordNames ${records})
file(GLOB sources RELATIVE ${SOURCE} ${SOURCE}/console/link/*)
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "no file found in ${SOURCE}/console/link")
endif()
set(breaches "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    # A semicolon later in a line splits it in two here; only its start counts.
    if(NOT line MATCHES "^[ \t]*#[ \t]*include")
      continue()
    endif()
    set(allowed FALSE)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      list(FIND records ${name} record)
      if(name MATCHES "\\.\\.")
        # No way out of a folder by its parent.
      elseif(name MATCHES "^link/" AND EXISTS ${SOURCE}/console/${name})
        set(allowed TRUE)
      elseif(NOT record EQUAL -1)
        set(allowed TRUE)
      elseif(name MATCHES "^platform/" AND EXISTS ${SOURCE}/${name})
        set(allowed TRUE)
      elseif(NOT name MATCHES "/" AND EXISTS ${SOURCE}/platform/${name} AND NOT EXISTS ${SOURCE}/console/${name})
        set(allowed TRUE)
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      # Standard and Qt headers; none of the console's own.
      set(name ${CMAKE_MATCH_1})
      if(NOT EXISTS ${SOURCE}/console/${name} AND NOT EXISTS ${SOURCE}/console/link/${name})
        set(allowed TRUE)
      endif()
    endif()
    if(allowed)
      continue()
    endif()
    string(STRIP "${line}" line)
    list(APPEND breaches "${source}: ${line}")
  endforeach()
endforeach()
if(breaches)
  string(JOIN "\n  " breaches ${breaches})
  message(FATAL_ERROR "console/link/ includes what lies beyond the link's wall (only link/, platform/, standard "
                      "and Qt headers and ${recordNames} may be included):\n  ${breaches}")
endif()
