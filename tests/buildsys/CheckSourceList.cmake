# cmake -DROOT=<project root> -P CheckSourceList.cmake
# Fails naming every file under src/ that the explicit source list lacks, and
# every listed file that does not exist.
cmake_minimum_required(VERSION 3.25)
include(${ROOT}/cmake/VoEngSourceCheck.cmake)
voeng_source_list_problems(${ROOT} _problems)
if(_problems)
  list(JOIN _problems "\n  " _text)
  message(FATAL_ERROR "source list out of date:\n  ${_text}")
endif()
message(STATUS "source list complete")
