# voeng_source_list_problems(<root> <out-var>): compares cmake/VoEngSources.cmake
# with the files under <root>/src and sets <out-var> to one message line per
# problem (empty when the list is complete). Used at configure time (warning)
# and by the test build_source_list (failure).
function(voeng_source_list_problems root out)
  include(${root}/cmake/VoEngSources.cmake)
  file(GLOB_RECURSE _on_disk LIST_DIRECTORIES false RELATIVE ${root}
       ${root}/src/*.cpp ${root}/src/*.c ${root}/src/*.h ${root}/src/*.inc)
  set(_problems "")
  foreach(f IN LISTS _on_disk)
    if(NOT f IN_LIST VOENG_SOURCES)
      list(APPEND _problems "${f} is under src/ but missing from cmake/VoEngSources.cmake: add it to VOENG_SOURCES")
    endif()
  endforeach()
  foreach(f IN LISTS VOENG_SOURCES)
    if(NOT EXISTS ${root}/${f})
      list(APPEND _problems "${f} is listed in cmake/VoEngSources.cmake but does not exist")
    endif()
  endforeach()
  set(${out} "${_problems}" PARENT_SCOPE)
endfunction()
