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

# voeng_import_source_or_lib(<name> <source> <header> <library names...>):
# VoEngDep::<name> from the library found on the search paths, or, when
# VOENG_<NAME>_SOURCE_DIR names a folder, from <source> (and <header>)
# there, compiled into the engine: an app's NDK build, where no package
# exists. The first library name found is taken.
function(voeng_import_source_or_lib name source header)
  string(TOUPPER ${name} _up)
  set(VOENG_${_up}_SOURCE_DIR "" CACHE PATH "Folder with ${source} and ${header} to compile in instead of a ${name} library")
  if(VOENG_${_up}_SOURCE_DIR)
    add_library(VoEngDep::${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(VoEngDep::${name} PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${VOENG_${_up}_SOURCE_DIR}"
      INTERFACE_SOURCES "${VOENG_${_up}_SOURCE_DIR}/${source}")
  else()
    find_path(VOENG_${_up}_INCLUDE_DIR ${header} REQUIRED)
    find_library(VOENG_${_up}_LIBRARY NAMES ${ARGN} REQUIRED)
    add_library(VoEngDep::${name} UNKNOWN IMPORTED GLOBAL)
    set_target_properties(VoEngDep::${name} PROPERTIES
      IMPORTED_LOCATION "${VOENG_${_up}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${VOENG_${_up}_INCLUDE_DIR}")
  endif()
endfunction()

# lodepng (PNG files): -DVOENG_LODEPNG_SOURCE_DIR=<folder with lodepng.cpp
# and lodepng.h> in an NDK build.
voeng_import_source_or_lib(lodepng lodepng.cpp lodepng.h lodepng)
# simdjson (the JSON of glTF files): -DVOENG_SIMDJSON_SOURCE_DIR=<folder with
# the single-header release's simdjson.cpp and simdjson.h>. Debian's -dev
# package exists for one architecture at a time, so cross builds take its
# header from /usr/include and the target's runtime library by its
# versioned name.
voeng_import_source_or_lib(simdjson simdjson.cpp simdjson.h simdjson libsimdjson.so.14)

# The headless EGL host of tests and tools; never linked into the library.
if(NOT ANDROID)
  voeng_import_lib(EGL EGL/egl.h EGL)
endif()
