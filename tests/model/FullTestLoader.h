// Test helper: the full reader with a copy of every sub-mesh it cuts (no
// graphics context needed).
#pragma once

#include "ModelTestLoader.h"

#include "Vo3d/read/VoModelLoaderFull.h"

#include <string>
#include <vector>

namespace votest {

class CFullTestLoader {
public:
    // The callback set here keeps the address of m_log, so the loader has to stay where it was
    // built: a copy's reader could go on reporting its cuts to the first object's log.
    CFullTestLoader() { m_log.watch(m_ldr); }

    Vo3d::VoModelLoaderFull m_ldr;
    CCutLog m_log;
    // These references bind to members of m_ldr and m_log, which must therefore be declared above
    // them.
    Vo3d::VoModelLoader::TCfg& m_cfg = m_ldr.m_cfg;
    ctl::SpMap<Vo3d::VoModelLoader::TMtlItem>& m_mtlLib = m_ldr.m_mtlLib;
    ctl::SpMap<Vo3d::TTexRead>& m_texLib = m_ldr.m_texLib;
    std::string& m_sPath = m_ldr.m_sPath;
    Vo3d::VoMeshData& m_meshData = m_ldr.m_meshData;
    std::vector<Vo3d::TMeshData>& m_cuts = m_log.m_cuts;

    bool loadFile(const std::string& sFile) { return m_ldr.readFile(sFile); }
    bool readObjText(const std::string& s) { return m_ldr.readObjFull(s.data(), s.size()); }
    bool readMtlText(const std::string& s) { return m_ldr.readMtlFull(s.data(), s.size()); }
    const std::vector<Vo3d::TPartRead>& getModels() const { return m_ldr.getModels(); }
};

} // namespace votest
