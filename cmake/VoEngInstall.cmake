# cmake --install: the library, the public headers, the reference shaders,
# a CMake package (find_package(VoEng) -> VoEng::VoEng) and a pkg-config file.
include(CMakePackageConfigHelpers)

set(VOENG_INSTALL_INCDIR ${CMAKE_INSTALL_INCLUDEDIR}/VoEng)
set(VOENG_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/VoEng)
set(VOENG_INSTALL_SHADERDIR ${CMAKE_INSTALL_DATADIR}/VoEng/VoShader)

install(TARGETS VoEng EXPORT VoEngTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# inc/ holds the public headers only (private ones live beside their sources
# under src/), so the whole folder is installed.
install(DIRECTORY inc/ DESTINATION ${VOENG_INSTALL_INCDIR} FILES_MATCHING PATTERN "*.h")
install(FILES res/VoShader/VoShaderVert.vsh res/VoShader/VoShaderFrag.vsh DESTINATION ${VOENG_INSTALL_SHADERDIR})

install(EXPORT VoEngTargets NAMESPACE VoEng:: DESTINATION ${VOENG_INSTALL_CMAKEDIR})
configure_package_config_file(cmake/VoEngConfig.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfig.cmake
  INSTALL_DESTINATION ${VOENG_INSTALL_CMAKEDIR}
  PATH_VARS VOENG_INSTALL_SHADERDIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/VoEngConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/VoEngConfigVersion.cmake
  cmake/VoEngPublicDeps.cmake DESTINATION ${VOENG_INSTALL_CMAKEDIR})

# The .pc file finds its prefix relative to itself, so the install stays relocatable.
file(RELATIVE_PATH VOENG_PC_REL /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
# What the package's imported target brings, for pkg-config users.
set(VOENG_PC_CFLAGS "")
foreach(_d ${VOENG_GLM_INCLUDE_DIR} ${VOENG_JNI_INCLUDE_DIR} ${VOENG_JNI_INCLUDE_DIR}/linux)
  if(EXISTS ${_d} AND NOT _d STREQUAL "/usr/include")
    string(APPEND VOENG_PC_CFLAGS " -I${_d}")
  endif()
endforeach()
set(VOENG_PC_LIBS "-llog")
if(VOENG_LOG_LIBRARY)
  get_filename_component(_logdir ${VOENG_LOG_LIBRARY} DIRECTORY)
  set(VOENG_PC_LIBS "-L${_logdir} -Wl,-rpath,${_logdir} -Wl,--push-state,--no-as-needed -llog -Wl,--pop-state")
endif()
configure_file(cmake/VoEng.pc.in ${CMAKE_CURRENT_BINARY_DIR}/VoEng.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/VoEng.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
