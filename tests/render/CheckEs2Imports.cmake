# Checks that libVoEng.so imports only OpenGL ES 2.0 functions: every gl*
# symbol it needs must be declared in GLES2/gl2.h (Mesa accepts ES 3 calls,
# so only this check keeps them out), and it makes no EGL call.
#   cmake -DLIB=<libVoEng.so> -DGL2_H=<GLES2/gl2.h> -DNM=<nm> -P CheckEs2Imports.cmake
cmake_minimum_required(VERSION 3.25)
foreach(v LIB GL2_H NM)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} not set")
  endif()
endforeach()

execute_process(COMMAND ${NM} -D --undefined-only ${LIB}
                OUTPUT_VARIABLE _nm RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()
string(REGEX MATCHALL "[ \t]U (gl|egl)[A-Za-z0-9_]+" _imports "${_nm}")
list(TRANSFORM _imports REPLACE "^[ \t]U " "")

file(READ ${GL2_H} _hdr)
string(REGEX MATCHALL "GL_APIENTRY gl[A-Za-z0-9_]+" _decl "${_hdr}")
list(TRANSFORM _decl REPLACE "^GL_APIENTRY " "")

set(_bad "")
set(_glNum 0)
foreach(f IN LISTS _imports)
  if(f MATCHES "^egl")
    list(APPEND _bad "${f} (EGL)")
  elseif(NOT f IN_LIST _decl)
    list(APPEND _bad "${f}")
  else()
    math(EXPR _glNum "${_glNum} + 1")
  endif()
endforeach()
if(_glNum EQUAL 0)
  message(FATAL_ERROR "no GL import found in ${LIB}: is it the right file?")
endif()
if(_bad)
  list(JOIN _bad ", " _txt)
  message(FATAL_ERROR "imports not declared in GLES2/gl2.h: ${_txt}")
endif()
message(STATUS "${_glNum} GL imports, all OpenGL ES 2.0")
