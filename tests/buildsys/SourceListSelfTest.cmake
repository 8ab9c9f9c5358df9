# cmake -DROOT=<project root> -DOUT=<scratch dir> -P SourceListSelfTest.cmake
# Shows that the source list check catches both faults: on a scratch copy of
# the tree layout it adds an unlisted source, then removes a listed one, and
# expects the check to fail naming that file each time.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/cmake)
file(COPY ${ROOT}/cmake/VoEngSources.cmake ${ROOT}/cmake/VoEngSourceCheck.cmake DESTINATION ${OUT}/cmake)
include(${ROOT}/cmake/VoEngSources.cmake)
foreach(f IN LISTS VOENG_SOURCES)
  get_filename_component(_dir ${OUT}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  file(TOUCH ${OUT}/${f})
endforeach()

function(expect_check expect_ok pattern)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${OUT} -P ${CMAKE_CURRENT_LIST_DIR}/CheckSourceList.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "check failed on a complete list:\n${text}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "check passed although expecting: ${pattern}\n${text}")
  endif()
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "check output lacks '${pattern}':\n${text}")
  endif()
endfunction()

expect_check(TRUE "source list complete")
file(TOUCH ${OUT}/src/Vo3d/VoUnlisted.cpp)
expect_check(FALSE "src/Vo3d/VoUnlisted.cpp is under src/ but missing from cmake/VoEngSources.cmake")
file(REMOVE ${OUT}/src/Vo3d/VoUnlisted.cpp)
list(GET VOENG_SOURCES 0 _first)
file(REMOVE ${OUT}/${_first})
expect_check(FALSE "${_first} is listed in cmake/VoEngSources.cmake but does not exist")
message(STATUS "source list check catches unlisted and missing files")
