# Reads the include lines of the platform and of the program and fails,
# naming each offending line, when a platform folder includes one of a layer
# above it or anything of the program, a public header includes anything but
# public headers, or the program includes anything of the platform but its
# public API (platform/include).
#
#   cmake -DROOT=<source tree> -DLAYERS=<layers> -DPROGRAM_FOLDERS=<folders> -P check_layers.cmake
#
# LAYERS names the platform's folders bottom up (KELVO_PLATFORM_LAYERS) and
# PROGRAM_FOLDERS the program's (KELVO_PROGRAM_FOLDERS), each joined with
# commas. include/ is the public API, which every layer may include.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/faults.cmake)

if(NOT ROOT OR NOT LAYERS OR NOT PROGRAM_FOLDERS)
  message(FATAL_ERROR "check_layers.cmake needs -DROOT=<source tree> -DLAYERS=<layers> -DPROGRAM_FOLDERS=<folders>")
endif()
string(REPLACE "," ";" layers "${LAYERS}")
string(REPLACE "," ";" program_folders "${PROGRAM_FOLDERS}")
set(platform ${ROOT}/platform)
set(public ${platform}/include)
set(faults "")

# The layer of a file under platform/, "include" for the public API, or ""
# for a file outside the platform.
function(layer_of path out)
  file(RELATIVE_PATH relative ${platform} ${path})
  string(REGEX MATCH "^[^/]+" first "${relative}")
  if(relative MATCHES "^\\.\\." OR NOT first)
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "${first}" PARENT_SCOPE)
  endif()
endfunction()

# Where an include of `name` lands: the first existing file of `bases` (the
# including file's folder first, as the compiler looks), or "" when it names
# no file of the tree.
function(resolve name out)
  set(${out} "" PARENT_SCOPE)
  foreach(base IN LISTS ARGN)
    if(EXISTS ${base}/${name} AND NOT IS_DIRECTORY ${base}/${name})
      get_filename_component(found ${base}/${name} REALPATH)
      set(${out} ${found} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Every quoted include of `file`, as "<line number>:<name>".
function(includes_of file out)
  file(STRINGS ${file} lines)
  set(found "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND found "${number}:${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Checks the includes of `file`, whose layer is `own` ("program" for the
# program's code), looked up in `bases` after the file's own folder.
function(check file own)
  get_filename_component(folder ${file} DIRECTORY)
  file(RELATIVE_PATH shown ${ROOT} ${file})
  list(FIND layers "${own}" own_rank)
  includes_of(${file} entries)
  set(found_faults "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^([0-9]+):(.*)$" "\\1" number "${entry}")
    string(REGEX REPLACE "^([0-9]+):(.*)$" "\\2" name "${entry}")
    resolve("${name}" target ${folder} ${ARGN})
    if(NOT target)
      continue()
    endif()
    layer_of(${target} theirs)
    if(theirs STREQUAL "include")
      continue()
    elseif(own STREQUAL "program")
      if(theirs)
        list(APPEND found_faults "${shown}:${number}: the program includes \"${name}\" of the platform's ${theirs}")
      endif()
    elseif(NOT theirs)
      list(APPEND found_faults "${shown}:${number}: the platform includes \"${name}\", which is not the platform's")
    elseif(own STREQUAL "include")
      list(APPEND found_faults "${shown}:${number}: the public API includes \"${name}\" of ${theirs}")
    else()
      list(FIND layers "${theirs}" their_rank)
      if(their_rank GREATER own_rank)
        list(APPEND found_faults "${shown}:${number}: ${own} includes \"${name}\" of ${theirs}, a layer above it")
      endif()
    endif()
  endforeach()
  set(faults ${faults} ${found_faults} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE platform_files ${platform}/*.h ${platform}/*.cpp ${platform}/*.c)
foreach(file IN LISTS platform_files)
  layer_of(${file} own)
  if(own IN_LIST layers OR own STREQUAL "include")
    check(${file} ${own} ${platform} ${public} ${ROOT})
  endif()
endforeach()

# The program's own headers are reached from the top of the tree; the
# platform's folders are looked up last, to catch an include that a wider
# include path would let through.
set(program_files ${ROOT}/kelvo.h)
foreach(folder IN LISTS program_folders)
  file(GLOB_RECURSE found ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  list(APPEND program_files ${found})
endforeach()
foreach(file IN LISTS program_files)
  check(${file} program ${ROOT} ${public} ${platform})
endforeach()

fail_on_faults("Includes against the layers" ${faults})
list(LENGTH platform_files platform_count)
list(LENGTH program_files program_count)
message(STATUS "Every include points down: ${platform_count} platform files, ${program_count} program files")
