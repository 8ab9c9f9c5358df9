// Test helpers for the model readers: the strict reader with a copy of
// every sub-mesh it cuts and of the faces behind them (no graphics context
// needed), and file helpers.
#pragma once

#include "Vo3d/read/VoModelLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace votest {

using Vo3d::TMeshData;
using Vo3d::VoModelLoader;

// Keeps what a reader cuts: each cut's sub-mesh, and every face as the
// reader stored it before renumbering.
class CCutLog {
public:
    std::vector<TMeshData> m_cuts;

    void watch(VoModelLoader& ldr)
    {
        ldr.m_onCut = [this](const TMeshData& working, const TMeshData& cut) {
            m_cuts.push_back(cut);
            const auto& f = working.m_faces.getAry();
            m_cutFaces.insert(m_cutFaces.end(), f.begin(), f.end());
        };
    }
    // The faces cut so far, then those still in the working mesh.
    std::vector<TMeshData::TFaceIdx> allFaces(const TMeshData& working) const
    {
        std::vector<TMeshData::TFaceIdx> v = m_cutFaces;
        const auto& rest = working.m_faces.getAry();
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    }

private:
    std::vector<TMeshData::TFaceIdx> m_cutFaces;
};

// The strict reader and the log of its cuts, under the names the tests use.
class CTestLoader {
public:
    CTestLoader() { m_log.watch(m_ldr); }

    VoModelLoader m_ldr;
    CCutLog m_log;
    VoModelLoader::TCfg& m_cfg = m_ldr.m_cfg;
    ctl::SpMap<VoModelLoader::TMtlItem>& m_mtlLib = m_ldr.m_mtlLib;
    ctl::SpMap<Vo3d::TTexRead>& m_texLib = m_ldr.m_texLib;
    std::string& m_sPath = m_ldr.m_sPath;
    Vo3d::VoMeshData& m_meshData = m_ldr.m_meshData;
    size_t& m_subMeshFaceStart = m_ldr.m_subMeshFaceStart;
    std::vector<TMeshData>& m_cuts = m_log.m_cuts;

    bool loadFile(const std::string& sFile) { return m_ldr.readFile(sFile); }
    bool loadFileMtl(const std::string& sFile) { return m_ldr.loadFileMtl(sFile); }
    ctl::Sp<Vo3d::TTexRead> checkLoadTex(const std::string& sFile) { return m_ldr.checkLoadTex(sFile); }
    bool readObjText(const std::string& s) { return m_ldr.readObj(s.data(), s.size()); }
    bool readMtlText(const std::string& s) { return m_ldr.readMtl(s.data(), s.size()); }
    const std::vector<Vo3d::TPartRead>& getModels() const { return m_ldr.getModels(); }
    const VoModelLoader::TModelInfo& getInfo() const { return m_ldr.getInfo(); }
    std::vector<TMeshData::TFaceIdx> allFaces() const { return m_log.allFaces(m_ldr.m_meshData); }
};

// Folder for files a test writes (created by the build), with a trailing "/".
inline std::string testOutDir()
{
    const char* p = std::getenv("VOENG_TEST_OUT");
    return std::string(p ? p : "/tmp/");
}

// Writes s to testOutDir() + sName byte for byte; returns the full path.
// Test programs run in parallel: names start with the program's own prefix.
inline std::string writeTestFile(const std::string& sName, const std::string& s)
{
    const std::string sPath = testOutDir() + sName;
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write(s.data(), (std::streamsize)s.size());
    EXPECT_TRUE(f.good()) << sPath;
    return sPath;
}

} // namespace votest
