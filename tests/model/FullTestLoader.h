// Test helper: the full reader with a copy of every sub-mesh it cuts (no
// graphics context needed).
#pragma once

#include "Vo3d/read/VoModelLoaderFull.h"

#include <string>
#include <vector>

namespace votest {

class CFullTestLoader : public Vo3d::VoModelLoaderFull {
public:
    using VoModelLoaderFull::m_mtlLib;
    using VoModelLoaderFull::m_sPath;
    using VoModelLoaderFull::m_texLib;

    bool readObjText(const std::string& s) { return readObjFull(s.data(), s.size()); }
    bool readMtlText(const std::string& s) { return readMtlFull(s.data(), s.size()); }

    // The sub-mesh of every model made, in order.
    std::vector<Vo3d::TMeshData> m_cuts;

protected:
    ctl::Sp<const Vo3d::VoMesh> createMesh(const Vo3d::TMeshData& mshd) override
    {
        m_cuts.push_back(mshd);
        return VoModelLoaderFull::createMesh(mshd);
    }
};

} // namespace votest
