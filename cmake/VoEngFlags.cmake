# Compiler warnings and sanitizer builds.

function(voeng_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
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
