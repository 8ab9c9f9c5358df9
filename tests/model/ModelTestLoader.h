// Test helpers for the model readers: a loader that keeps a copy of every
// sub-mesh it cuts (no graphics context needed), and file helpers.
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

class CTestLoader : public VoModelLoader {
public:
    using VoModelLoader::checkLoadTex;
    using VoModelLoader::loadFileMtl;
    using VoModelLoader::m_meshData;
    using VoModelLoader::m_mtlLib;
    using VoModelLoader::m_sPath;
    using VoModelLoader::m_subMeshFaceStart;
    using VoModelLoader::m_texLib;
    using VoModelLoader::readMtl;
    using VoModelLoader::readObj;

    bool readObjText(const std::string& s) { return readObj(s.data(), s.size()); }
    bool readMtlText(const std::string& s) { return readMtl(s.data(), s.size()); }

    // The sub-mesh of every cut, in order.
    std::vector<TMeshData> m_cuts;

    // Every face read so far as the reader stored it (before renumbering):
    // those cut into models, then those still in the working mesh.
    std::vector<TMeshData::TFaceIdx> allFaces() const
    {
        std::vector<TMeshData::TFaceIdx> v = m_cutFaces;
        const auto& rest = m_meshData.m_faces.getAry();
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    }

protected:
    ctl::Sp<const Vo3d::VoMesh> createMesh(const TMeshData& mshd) override
    {
        m_cuts.push_back(mshd);
        const auto& f = m_meshData.m_faces.getAry();
        m_cutFaces.insert(m_cutFaces.end(), f.begin(), f.end());
        return VoModelLoader::createMesh(mshd);
    }

private:
    std::vector<TMeshData::TFaceIdx> m_cutFaces;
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
