// What the reader fuzz targets run on one input, shared with the test that
// replays the committed corpora in the normal and sanitizer test builds.
//
// The input is read as OBJ (or MTL) text from memory, by the strict and by
// the full reader, or decoded as an image file. Files named by the
// input ("mtllib", "map_Kd") are looked up in VOFUZZ_DATA_DIR. The readers
// make no device object: each sub-mesh is checked and also packed into
// GPU-ready buffers (no upload), which are checked too. A broken invariant
// traps, which the fuzzer reports as a crash.
#pragma once

#include "Vo3d/read/VoModelLoaderFull.h"
#include "ctl/ctlImgLimits.h"
#include "ctl/ctlImgStb.h"

#include <core/VoRenderAdpStd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#ifndef VOFUZZ_DATA_DIR
#error "VOFUZZ_DATA_DIR must name the folder of the files the inputs may name"
#endif

namespace vofuzz {

using namespace Vo3d;

inline void check(bool isTrue)
{
    if (!isTrue)
        __builtin_trap();
}

// Drops every log line: most broken inputs log, and printing them would
// slow the fuzzer down.
class CNullLog : public ctl::LogHandler {
public:
    void logMsgBase(const std::string&) override {}
};

inline void quietLog()
{
    static CNullLog s_log;
    ctl::LogHandler::setCurHandler(&s_log);
}

// Every corner of a sub-mesh refers to an element: indices are dense.
inline void checkSubMesh(const TMeshData& m)
{
    const size_t nFaces = m.m_faces.size();
    check(m.m_verts.size() <= 3 * nFaces && m.m_texCords.size() <= 3 * nFaces && m.m_normals.size() <= 3 * nFaces);
    for (const TMeshData::TFaceIdx& f : m.m_faces.getAry()) {
        for (int k = 0; k < 3; k++) {
            check(f.m_verts[k].m_vi < m.m_verts.size());
            check(f.m_verts[k].m_ti < m.m_texCords.size());
            check(f.m_verts[k].m_ni < m.m_normals.size());
        }
    }
}

// Packed buffers: one vertex per corner, every index inside its batch.
inline void checkPacked(const TMeshData& m)
{
    CMeshAdpStd::TPacked p;
    if (!CMeshAdpStd::packMesh(m, (m.m_faces.size() & 1) != 0, p))
        return; // out of memory is reported, not a fault
    check(p.m_trianNum == m.m_faces.size() && p.m_vertNum == 3 * p.m_trianNum);
    if (p.m_trianNum == 0)
        return;
    check(p.m_idxNum > 0 && p.m_batchTrian > 0);
    const size_t nIdxRange = p.isIdx32() ? p.m_vertNum : 3 * p.m_batchTrian;
    for (size_t i = 0; i < p.m_idxNum; i++)
        check((p.isIdx32() ? (size_t)p.m_pIdx32[i] : (size_t)p.m_pIdx16[i]) < nIdxRange);
}

template <class T> bool sameBits(const SafeAry<T>& a, const SafeAry<T>& b)
{
    return a.size() == b.size() &&
           (a.size() == 0 || std::memcmp(a.getAry().data(), b.getAry().data(), a.size() * sizeof(T)) == 0);
}

// Reads with the strict reader (VoModelLoader) or the full one
// (VoModelLoaderFull) and checks every cut.
template <class TLoader> class CFuzzLoaderT {
public:
    CFuzzLoaderT()
    {
        m_ldr.m_sPath = VOFUZZ_DATA_DIR;
        m_ldr.m_onCut = [this](const TMeshData&, const TMeshData& cut) {
            checkSubMesh(cut);
            checkPacked(cut);
            ++m_nCuts;
            m_nCutFaces += cut.m_faces.size();
        };
    }

    TLoader m_ldr;

    bool obj(const uint8_t* pData, size_t n);
    bool mtl(const uint8_t* pData, size_t n);

    void checkAfterObj() const
    {
        check(m_ldr.getModels().size() == m_nCuts && m_ldr.getInfo().m_N_face == m_nCutFaces &&
              m_ldr.m_subMeshFaceStart == m_nCutFaces);
        checkTables();
    }
    // The same reading result as other's: parts, cut faces and the
    // working mesh bit for bit.
    bool isSameAs(const CFuzzLoaderT& other) const
    {
        const TMeshData& a = m_ldr.m_meshData;
        const TMeshData& b = other.m_ldr.m_meshData;
        return m_ldr.getModels().size() == other.m_ldr.getModels().size() && m_nCutFaces == other.m_nCutFaces &&
               sameBits(a.m_verts, b.m_verts) && sameBits(a.m_texCords, b.m_texCords) &&
               sameBits(a.m_normals, b.m_normals) && sameBits(a.m_faces, b.m_faces);
    }
    void checkTables() const
    {
        for (const auto& kv : m_ldr.m_mtlLib.all()) {
            check(!kv.first.empty() && kv.second && kv.second->m_pMat && kv.second->m_pTex);
            check(kv.second->m_pMat->m_sName == kv.first);
        }
        for (const auto& kv : m_ldr.m_texLib.all())
            check(kv.second != nullptr && !kv.second->isDefault());
        for (const TPartRead& part : m_ldr.getModels())
            check(part.m_pMtl && part.m_pMtl->m_pMat && part.m_pMtl->m_pTex);
    }

private:
    size_t m_nCuts = 0;
    size_t m_nCutFaces = 0;
};

using CFuzzLoader = CFuzzLoaderT<VoModelLoader>;
using CFuzzLoaderFull = CFuzzLoaderT<VoModelLoaderFull>;

template <> inline bool CFuzzLoader::obj(const uint8_t* pData, size_t n) { return m_ldr.readObj((const char*)pData, n); }
template <> inline bool CFuzzLoader::mtl(const uint8_t* pData, size_t n) { return m_ldr.readMtl((const char*)pData, n); }
template <> inline bool CFuzzLoaderFull::obj(const uint8_t* pData, size_t n) { return m_ldr.readObjFull((const char*)pData, n); }
template <> inline bool CFuzzLoaderFull::mtl(const uint8_t* pData, size_t n) { return m_ldr.readMtlFull((const char*)pData, n); }

// A reader on one thread and on two: the two-thread reading, in batches of
// a few lines, reads the same.
template <class TLoader> void runObjTwoWays(const uint8_t* pData, size_t n)
{
    TLoader ldr;
    ldr.m_ldr.m_cfg.m_isThreaded = false;
    const bool isOK = ldr.obj(pData, n);
    ldr.checkAfterObj();
    TLoader ldr2;
    ldr2.m_ldr.m_cfg.m_isThreaded = true;
    ldr2.m_ldr.m_cfg.m_batchLines = 1 + n % 5;
    check(ldr2.obj(pData, n) == isOK);
    ldr2.checkAfterObj();
    check(ldr2.isSameAs(ldr));
}

template <class TLoader> void runMtlWith(const uint8_t* pData, size_t n)
{
    TLoader ldr;
    check(ldr.mtl(pData, n));
    ldr.checkTables();
}

// Both readers on one input.
inline void runObj(const uint8_t* pData, size_t n)
{
    runObjTwoWays<CFuzzLoader>(pData, n);
    runObjTwoWays<CFuzzLoaderFull>(pData, n);
}

inline void runMtl(const uint8_t* pData, size_t n)
{
    runMtlWith<CFuzzLoader>(pData, n);
    runMtlWith<CFuzzLoaderFull>(pData, n);
}

// A loaded picture is within the limits (maxBytes of RGBA) with all its
// pixels; a refused one leaves the image as it was (1 x 1).
inline void checkImgResult(bool isLoaded, const ctl::VoImg& img, unsigned long long maxBytes)
{
    if (!isLoaded) {
        check(img.size() == ctl::TSize(1, 1) && img.getBuf().size() == 4);
        return;
    }
    const ctl::TSize sz = img.size();
    check(sz.w >= 1.0f && sz.h >= 1.0f && ctl::checkImgSize((unsigned)sz.w, (unsigned)sz.h, maxBytes).empty());
    check(img.getBuf().size() == (size_t)sz.w * (size_t)sz.h * 4);
}

// Any bytes as an image file (JPEG, BMP or TGA, told apart by content): a
// picture within the limits with all its pixels, or a refusal that leaves
// the image as it was. Pictures are capped at 4 MiB: a few bytes can
// declare the largest picture the limits allow, and filling hundreds of
// MiB per input would leave the fuzzer little time for anything else.
inline void runImg(const uint8_t* pData, size_t n)
{
    const unsigned long long K_maxFuzzBytes = 4ull << 20;
    ctl::VoImg img(ctl::TSize(1, 1));
    checkImgResult(ctl::CFormatAdp_stb::decode(img, pData, n, K_maxFuzzBytes), img, K_maxFuzzBytes);
}

// Any bytes as a ".png" file, loaded the way textures are: through
// VoImg::loadFile, so the format registry, the header check and the size
// limits all take part. The bytes go to a file of this process's own in
// TMPDIR (/tmp without it).
inline void runPngFile(const uint8_t* pData, size_t n)
{
    static const std::string s_sFile = [] {
        const char* pDir = std::getenv("TMPDIR");
        return std::string(pDir && *pDir ? pDir : "/tmp") + "/vofuzz-" + std::to_string((long)getpid()) + ".png";
    }();
    FILE* f = std::fopen(s_sFile.c_str(), "wb");
    check(f != nullptr);
    check(n == 0 || std::fwrite(pData, 1, n, f) == n);
    check(std::fclose(f) == 0);
    ctl::VoImg img(ctl::TSize(1, 1));
    checkImgResult(img.loadFile(s_sFile), img, ctl::K_IMG_MAX_BYTES);
    std::remove(s_sFile.c_str());
}

} // namespace vofuzz
