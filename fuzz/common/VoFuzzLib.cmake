# Shared by the fuzz targets: the engine's sources built once more with
# libFuzzer coverage and AddressSanitizer + UndefinedBehaviorSanitizer, and
# vofuzz_add_target(<name> <sources...>) for a libFuzzer executable.
if(NOT TARGET VoEngFuzz)
  set(VOFUZZ_SAN -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_library(VoEngFuzz STATIC ${VOENG_SOURCES})
  voeng_stb_flags()
  target_compile_options(VoEngFuzz PUBLIC ${VOFUZZ_SAN} PRIVATE -fsanitize=fuzzer-no-link)
  target_include_directories(VoEngFuzz PUBLIC ${PROJECT_SOURCE_DIR}/inc ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
  target_include_directories(VoEngFuzz SYSTEM PUBLIC ${GLM_INCLUDE_DIR} ${JNI_INCLUDE_DIRS} ${LODEPNG_INCLUDE_DIR}
    ${GLES2_INCLUDE_DIR} ${ANDROID_LOG_INCLUDE_DIR} ${FAST_FLOAT_INCLUDE_DIR} ${STB_INCLUDE_DIR})
  target_link_libraries(VoEngFuzz PUBLIC ${LODEPNG_LIBRARY} ${GLES2_LIBRARY} ${ANDROID_LOG_LIBRARY})
  target_compile_definitions(VoEngFuzz PUBLIC VOFUZZ_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data/")
endif()

function(vofuzz_add_target name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE VoEngFuzz)
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${ANDROID_LOG_LIBRARY_DIR}")
endfunction()
