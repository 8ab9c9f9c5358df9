# Locates the engine's dependencies. On a desktop Debian machine they come from
# Debian packages (scripts/setup.sh installs them); under the Android NDK the
# GLES, log and JNI pieces come from the NDK sysroot.

find_path(GLM_INCLUDE_DIR glm/glm.hpp REQUIRED)
find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
find_library(LODEPNG_LIBRARY lodepng REQUIRED)
find_path(FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h REQUIRED)
find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED) # JPEG, BMP, TGA reading (header only)
find_path(GLES2_INCLUDE_DIR GLES2/gl2.h REQUIRED)
find_library(GLES2_LIBRARY GLESv2 REQUIRED)

if(ANDROID)
  find_library(ANDROID_LOG_LIBRARY log REQUIRED)
  set(ANDROID_LOG_INCLUDE_DIR "")
  set(ANDROID_LOG_LIBRARY_DIR "")
  set(JNI_INCLUDE_DIRS "")
else()
  # Debian's android-liblog-dev keeps the Android log library in a folder of its own.
  find_path(ANDROID_LOG_INCLUDE_DIR android/log.h PATHS /usr/include/android NO_DEFAULT_PATH REQUIRED)
  find_library(ANDROID_LOG_LIBRARY log PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android NO_DEFAULT_PATH REQUIRED)
  get_filename_component(ANDROID_LOG_LIBRARY_DIR ${ANDROID_LOG_LIBRARY} DIRECTORY)
  # Only the JNI headers are needed: the library is loaded by a JVM, never links one.
  set(_jdk_hints $ENV{JAVA_HOME} /usr/lib/jvm/default-java /usr/lib/jvm/java-17-openjdk-amd64 /usr/lib/jvm/java-17-openjdk-arm64)
  find_path(JNI_INCLUDE_DIR jni.h PATHS ${_jdk_hints} PATH_SUFFIXES include REQUIRED)
  find_path(JNI_MD_INCLUDE_DIR jni_md.h PATHS ${JNI_INCLUDE_DIR}/linux REQUIRED NO_DEFAULT_PATH)
  set(JNI_INCLUDE_DIRS ${JNI_INCLUDE_DIR} ${JNI_MD_INCLUDE_DIR})
endif()
