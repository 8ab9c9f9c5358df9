# Imported targets for the engine's dependencies (VoEngDep::<name>). On a
# desktop Debian machine they come from Debian packages (scripts/setup.sh),
# in cross builds from the target's multiarch folders, under the Android NDK
# from its sysroot: all through the toolchain's CMAKE_FIND_ROOT_PATH, never a
# fixed path.
include(${CMAKE_CURRENT_LIST_DIR}/VoEngPublicDeps.cmake)

# voeng_import_lib(<name> <header> <library>): VoEngDep::<name> from a header
# and a library found on the search paths.
function(voeng_import_lib name header lib)
  string(TOUPPER ${name} _up)
  find_path(VOENG_${_up}_INCLUDE_DIR ${header} REQUIRED)
  find_library(VOENG_${_up}_LIBRARY ${lib} REQUIRED)
  add_library(VoEngDep::${name} UNKNOWN IMPORTED GLOBAL)
  set_target_properties(VoEngDep::${name} PROPERTIES
    IMPORTED_LOCATION "${VOENG_${_up}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VOENG_${_up}_INCLUDE_DIR}")
endfunction()

# voeng_import_headers(<name> <header> [<more headers>...]): header-only
# VoEngDep::<name> from the folder VOENG_<NAME>_INCLUDE_DIR holding every
# header given (searched for by the first one unless the variable is set).
function(voeng_import_headers name header)
  string(TOUPPER ${name} _up)
  find_path(VOENG_${_up}_INCLUDE_DIR ${header} REQUIRED)
  foreach(_h ${header} ${ARGN})
    if(NOT EXISTS "${VOENG_${_up}_INCLUDE_DIR}/${_h}")
      message(FATAL_ERROR "VOENG_${_up}_INCLUDE_DIR (${VOENG_${_up}_INCLUDE_DIR}) lacks ${_h}")
    endif()
  endforeach()
  add_library(VoEngDep::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(VoEngDep::${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VOENG_${_up}_INCLUDE_DIR}")
endfunction()

voeng_import_headers(fast_float fast_float/fast_float.h)
# stb, header only: image decoders (JPEG, BMP, TGA), the TrueType rasteriser,
# its rectangle packer (glyph atlases) and the built-in bitmap font.
voeng_import_headers(stb stb/stb_image.h stb/stb_truetype.h stb/stb_rect_pack.h stb/stb_easy_font.h)
if(ANDROID)
  # The NDK's GLES 2.0 library, linked by name as the NDK expects.
  add_library(VoEngDep::GLESv2 INTERFACE IMPORTED GLOBAL)
  set_target_properties(VoEngDep::GLESv2 PROPERTIES INTERFACE_LINK_LIBRARIES GLESv2)
else()
  voeng_import_lib(GLESv2 GLES2/gl2.h GLESv2)
endif()

# lodepng: the Debian library, or (for an app's NDK build, where no package
# exists) its two source files compiled into the engine:
# -DVOENG_LODEPNG_SOURCE_DIR=<folder with lodepng.cpp and lodepng.h>.
set(VOENG_LODEPNG_SOURCE_DIR "" CACHE PATH "Folder with lodepng.cpp/.h to compile in instead of a lodepng library")
if(VOENG_LODEPNG_SOURCE_DIR)
  add_library(VoEngDep::lodepng INTERFACE IMPORTED GLOBAL)
  set_target_properties(VoEngDep::lodepng PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VOENG_LODEPNG_SOURCE_DIR}"
    INTERFACE_SOURCES "${VOENG_LODEPNG_SOURCE_DIR}/lodepng.cpp")
else()
  voeng_import_lib(lodepng lodepng.h lodepng)
endif()

# simdjson (the JSON of glTF files): the Debian library, or (for an app's
# NDK build) its amalgamated source compiled into the engine:
# -DVOENG_SIMDJSON_SOURCE_DIR=<folder with simdjson.cpp and simdjson.h>.
# Debian's -dev package exists for one architecture at a time, so cross
# builds take its header from /usr/include and the target's runtime
# library by its versioned name.
set(VOENG_SIMDJSON_SOURCE_DIR "" CACHE PATH "Folder with simdjson.cpp/.h to compile in instead of a simdjson library")
if(VOENG_SIMDJSON_SOURCE_DIR)
  add_library(VoEngDep::simdjson INTERFACE IMPORTED GLOBAL)
  set_target_properties(VoEngDep::simdjson PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VOENG_SIMDJSON_SOURCE_DIR}"
    INTERFACE_SOURCES "${VOENG_SIMDJSON_SOURCE_DIR}/simdjson.cpp")
else()
  find_path(VOENG_SIMDJSON_INCLUDE_DIR simdjson.h REQUIRED)
  find_library(VOENG_SIMDJSON_LIBRARY NAMES simdjson libsimdjson.so.14 REQUIRED)
  add_library(VoEngDep::simdjson UNKNOWN IMPORTED GLOBAL)
  set_target_properties(VoEngDep::simdjson PROPERTIES
    IMPORTED_LOCATION "${VOENG_SIMDJSON_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${VOENG_SIMDJSON_INCLUDE_DIR}")
endif()

# The headless EGL host of tests and tools; never linked into the library.
if(NOT ANDROID)
  voeng_import_lib(EGL EGL/egl.h EGL)
endif()
