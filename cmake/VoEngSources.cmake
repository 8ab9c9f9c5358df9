# Every source and private header of libVoEng.so, relative to the project
# root. The list is explicit so that the build never depends on what happens
# to lie in the folder; the test build_source_list fails, naming the file,
# when a file under src/ is missing here or a listed file does not exist.
set(VOENG_SOURCES
  src/Vo3d/Vo3d.cpp
  src/Vo3d/VoCamera.cpp
  src/Vo3d/VoLight.cpp
  src/Vo3d/VoMaterial.cpp
  src/Vo3d/VoMesh.cpp
  src/Vo3d/VoMeshData.cpp
  src/Vo3d/VoMeshDataCreate.cpp
  src/Vo3d/VoMeshDataSubMsh.cpp
  src/Vo3d/VoModel.cpp
  src/Vo3d/VoModelLoader.h
  src/Vo3d/VoModelLoaderMtl.cpp
  src/Vo3d/VoModelLoaderObj.cpp
  src/Vo3d/VoModelLoaderText.cpp
  src/Vo3d/VoModelLoaderText.h
  src/Vo3d/VoNumScan.cpp
  src/Vo3d/VoNumScan.h
  src/Vo3d/VoObjTreeWalk.h
  src/Vo3d/VoObject.cpp
  src/Vo3d/VoScene.cpp
  src/Vo3d/VoText.cpp
  src/Vo3d/VoTexture.cpp
  src/Vo3d/VoUtil.cpp
  src/VoApp/VoApp.cpp
  src/VoApp/VoWinMng.cpp
  src/VoApp/VoWindow.cpp
  src/VoApp/android/VoEngJNI.cpp
  src/VoApp/android/VoJniStr.cpp
  src/VoApp/android/VoJniStr.h
  src/VoRenderEng/VoRenderAdp.cpp
  src/VoRenderEng/VoRenderAdpStd.cpp
  src/VoRenderEng/VoRenderAdpStd_Mesh.cpp
  src/VoRenderEng/VoRenderAdpStd_Tex.cpp
  src/VoRenderEng/VoRenderAdpStd_TexPVR.cpp
  src/VoRenderEng/VoRenderEng.cpp
  src/VoRenderEng/VoRenderEngText.cpp
  src/VoRenderEng/VoShader.cpp
  src/ctl/ctlBinBuf.cpp
  src/ctl/ctlImg.cpp
  src/ctl/ctlImgFormat.cpp
  src/ctl/ctlImgPng.cpp
  src/ctl/ctlLog.cpp
  src/ctl/ctlStr.cpp
)
