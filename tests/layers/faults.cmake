# How a check of the sources ends when it found faults: each on a line of its
# own, then `title` with their count, which fails the check. Nothing happens
# when there are none.
function(fail_on_faults title)
  if(NOT ARGN)
    return()
  endif()
  foreach(fault IN LISTS ARGN)
    message(NOTICE ${fault})
  endforeach()
  list(LENGTH ARGN count)
  message(FATAL_ERROR "${title}: ${count}")
endfunction()
