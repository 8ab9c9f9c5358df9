# Writes the sample model again with vo-gen-assets and checks that the copy
# kept in res/samples/ is the same, byte for byte.
#   cmake [-DEMU=<emulator;args>] -DGEN=<vo-gen-assets> -DOUT=<scratch folder> -DREF=<res/samples> -P CheckSamples.cmake
# EMU runs the generator of a cross build.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${EMU} ${GEN} ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vo-gen-assets failed: ${rc}")
endif()
foreach(f scene.obj scene.mtl checker.png tex/stripes.png crate.obj crate.mtl "textures/wood planks.jpg"
          gltf/checker.png gltf/scene.glb gltf/scene.gltf gltf/scene.bin)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${REF}/${f} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "res/samples/${f} differs from what vo-gen-assets writes "
                        "(cmake --build <dir> --target gen-samples rewrites it)")
  endif()
endforeach()
