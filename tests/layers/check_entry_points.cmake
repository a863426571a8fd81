# Reads the public API's headers and the platform's sources and fails, naming
# each entry point, when a function the API declares is defined nowhere in the
# platform, or is defined without kernel::SuspensionPoint() as its first
# statement (kernel/suspension.h says why every entry point stops a suspended
# caller before anything else). The list comes from the headers, so a new
# entry point is checked as soon as it is declared.
#
#   cmake -DROOT=<source tree> -P check_entry_points.cmake
#
# A definition is found where a line begins with its return type and name and
# the parameter list is followed by the body's brace; the check reads the first
# statement of that body.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)

if(NOT ROOT)
  message(FATAL_ERROR "check_entry_points.cmake needs -DROOT=<source tree>")
endif()
set(platform ${ROOT}/platform)

# Every function the program's API declares (not the test-only hooks of
# include/platform/host/), as "<name>:<header>".
set(entries "")
file(GLOB headers ${platform}/include/platform/*.h)
foreach(header IN LISTS headers)
  file(RELATIVE_PATH shown ${ROOT} ${header})
  file(STRINGS ${header} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^typedef")
      continue()
    endif()
    if(line MATCHES "^[A-Za-z_][A-Za-z_0-9 *]*[ *]([A-Za-z_][A-Za-z_0-9]*)\\(")
      list(APPEND entries "${CMAKE_MATCH_1}:${shown}")
    endif()
  endforeach()
endforeach()

# The first statement of every function defined at the start of a line, as
# "<name>:<file>:<statement>" (a statement's closing semicolon left off).
set(definitions "")
file(GLOB_RECURSE sources ${platform}/*.cpp)
foreach(source IN LISTS sources)
  file(RELATIVE_PATH shown ${ROOT} ${source})
  file(READ ${source} content)
  string(REGEX MATCHALL "\n[A-Za-z_][^\n;{}()]*[ *][A-Za-z_][A-Za-z_0-9]*\\([^;{}]*\\)[ \t\n]*[{][ \t\n]*[^\n;]*"
         found "\n${content}")
  foreach(definition IN LISTS found)
    string(REGEX MATCH "[ *]([A-Za-z_][A-Za-z_0-9]*)\\(" ignored "${definition}")
    set(name ${CMAKE_MATCH_1})
    string(REGEX MATCH "[{][ \t\n]*([^\n;]*)$" ignored "${definition}")
    list(APPEND definitions "${name}:${shown}:${CMAKE_MATCH_1}")
  endforeach()
endforeach()

set(faults "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^([^:]+):(.*)$" "\\1" name "${entry}")
  string(REGEX REPLACE "^([^:]+):(.*)$" "\\2" header "${entry}")
  set(where "")
  foreach(definition IN LISTS definitions)
    if(definition MATCHES "^${name}:([^:]+):(.*)$")
      set(where ${CMAKE_MATCH_1})
      set(first "${CMAKE_MATCH_2}")
      break()
    endif()
  endforeach()
  if(NOT where)
    list(APPEND faults "${header}: ${name} is defined nowhere in the platform")
  elseif(NOT first MATCHES "^((platform::)?kernel::)?SuspensionPoint\\(\\)$")
    list(APPEND faults "${where}: ${name} does not begin with kernel::SuspensionPoint()")
  endif()
endforeach()

fail_on_faults("Entry points that do not stop a suspended caller first" ${faults})
list(LENGTH entries count)
message(STATUS "Every entry point stops a suspended caller first: ${count} entry points")
