# Shared by the fuzz targets: vofuzz_add_target(<name> <sources...>) makes a
# libFuzzer executable from the engine's objects (VoEngObj). The fuzz build
# (preset "fuzz": clang, -DVOENG_BUILD_FUZZ=ON -DVOENG_SANITIZE=address)
# compiles those objects with coverage and AddressSanitizer +
# UndefinedBehaviorSanitizer; see cmake/VoEngFlags.cmake.
if(NOT TARGET voeng-fuzzers)
  add_custom_target(voeng-fuzzers)
endif()

function(vofuzz_add_target name)
  add_executable(${name} ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/VoFuzzInit.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  target_compile_definitions(${name} PRIVATE VOFUZZ_DATA_DIR="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/data/")
  target_link_libraries(${name} PRIVATE VoEngObj)
  add_dependencies(voeng-fuzzers ${name})
endfunction()
