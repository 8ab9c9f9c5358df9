# Compiler warnings and sanitizer builds.

# 64-bit file offsets on 32-bit targets too (armeabi-v7a, armhf): files over
# 2 GiB open and report their true size instead of failing with EOVERFLOW.
add_compile_definitions(_FILE_OFFSET_BITS=64)

function(voeng_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic)
  if(VOENG_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(VOENG_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(VOENG_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VOENG_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VOENG_SANITIZE must be empty, 'address' or 'thread'")
endif()

# The stb_image decoder (src/ctl/ctlStbImage.cpp) does integer arithmetic
# that overflows on corrupt JPEG data (DC dequantisation, the bit reader's
# shifts); only the values of broken pictures depend on it. -fwrapv makes
# the overflow defined (and so unchecked by UBSan); the sanitizer builds
# also leave its shifts unchecked. Address and bounds checks stay on.
# Sets the source property in the calling directory's scope, so every
# directory that builds the library's sources calls it.
function(voeng_stb_flags)
  set(_opts -fwrapv)
  if(VOENG_SANITIZE STREQUAL "address" OR VOENG_BUILD_FUZZ)
    list(APPEND _opts -fno-sanitize=shift)
  endif()
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/ctl/ctlStbImage.cpp PROPERTIES COMPILE_OPTIONS "${_opts}")
endfunction()

# The libFuzzer targets link the engine's objects, which must carry the same
# sanitizers: configure the fuzz build with clang and VOENG_SANITIZE=address.
if(VOENG_BUILD_FUZZ AND NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VOENG_SANITIZE STREQUAL "address"))
  message(FATAL_ERROR "VOENG_BUILD_FUZZ needs clang and -DVOENG_SANITIZE=address (preset \"fuzz\")")
endif()
