# Imported targets for what an application of libVoEng.so needs as well:
#   VoEngDep::glm  - glm headers (the public headers use its vector types)
#   VoEngDep::jni  - JNI headers (VoEngJNI.h)
#   VoEngDep::log  - Android's liblog (the library logs through it)
# Used by the engine's own build and, installed beside VoEngConfig.cmake, by
# find_package(VoEng). Everything is searched through the normal CMake search
# paths, so a toolchain's CMAKE_FIND_ROOT_PATH (NDK sysroot, Debian multiarch
# roots) decides where; a cache variable (e.g. -DVOENG_GLM_INCLUDE_DIR=...)
# names a location directly.
include_guard(GLOBAL)

if(NOT TARGET VoEngDep::glm)
  find_path(VOENG_GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
  add_library(VoEngDep::glm INTERFACE IMPORTED)
  set_target_properties(VoEngDep::glm PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${VOENG_GLM_INCLUDE_DIR}")
endif()

if(NOT TARGET VoEngDep::jni)
  # Only the headers are needed: the library is loaded by a JVM, never links one.
  # Under the NDK they are in the sysroot; on a desktop they come with a JDK,
  # found from JAVA_HOME or the javac on the PATH.
  set(_voeng_jdk_hints "")
  if(DEFINED ENV{JAVA_HOME})
    list(APPEND _voeng_jdk_hints "$ENV{JAVA_HOME}/include")
  endif()
  find_program(VOENG_JAVAC_FOR_HEADERS javac)
  if(VOENG_JAVAC_FOR_HEADERS)
    file(REAL_PATH "${VOENG_JAVAC_FOR_HEADERS}" _voeng_javac)
    get_filename_component(_voeng_jdk "${_voeng_javac}" DIRECTORY)
    get_filename_component(_voeng_jdk "${_voeng_jdk}" DIRECTORY)
    list(APPEND _voeng_jdk_hints "${_voeng_jdk}/include")
  endif()
  find_path(VOENG_JNI_INCLUDE_DIR jni.h HINTS ${_voeng_jdk_hints} REQUIRED)
  add_library(VoEngDep::jni INTERFACE IMPORTED)
  # jni_md.h sits in a platform folder beside jni.h in a JDK, next to it in a sysroot.
  set(_voeng_jni_dirs "${VOENG_JNI_INCLUDE_DIR}")
  if(EXISTS "${VOENG_JNI_INCLUDE_DIR}/linux/jni_md.h")
    list(APPEND _voeng_jni_dirs "${VOENG_JNI_INCLUDE_DIR}/linux")
  endif()
  set_target_properties(VoEngDep::jni PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_voeng_jni_dirs}")
endif()

if(NOT TARGET VoEngDep::log AND ANDROID)
  add_library(VoEngDep::log INTERFACE IMPORTED)
  set_target_properties(VoEngDep::log PROPERTIES INTERFACE_LINK_LIBRARIES log)
elseif(NOT TARGET VoEngDep::log)
  # Debian's android-liblog-dev keeps header and library in an "android"
  # folder of its own, off the loader's path. libVoEng.so carries no search
  # path, so whoever links it also links liblog (kept under --as-needed) and
  # its own search path finds it.
  find_path(VOENG_LOG_INCLUDE_DIR android/log.h PATH_SUFFIXES android REQUIRED)
  find_library(VOENG_LOG_LIBRARY log PATH_SUFFIXES android REQUIRED)
  add_library(VoEngDep::log INTERFACE IMPORTED)
  set_target_properties(VoEngDep::log PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${VOENG_LOG_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES "-Wl,--push-state,--no-as-needed;${VOENG_LOG_LIBRARY};-Wl,--pop-state")
endif()
