// Test helpers for the two-thread readings: meshes and models compared bit
// for bit, a log sink that notes the thread of each line, and a reading of
// a text one way or the other.
#pragma once

#include "ModelTestLoader.h"

#include "LogCapture.h"

#include <Vo3d.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace votest {

template <class T>
::testing::AssertionResult sameBits(const std::vector<T>& a, const std::vector<T>& b, const char* sWhat)
{
    if (a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << sWhat << " differ (sizes " << a.size() << ", " << b.size() << ")";
}

// Same name, and every array the same bit for bit.
inline ::testing::AssertionResult sameMesh(const Vo3d::TMeshData& a, const Vo3d::TMeshData& b)
{
    if (a.m_sName != b.m_sName)
        return ::testing::AssertionFailure() << "names " << a.m_sName << ", " << b.m_sName;
    auto r = sameBits(a.m_verts.getAry(), b.m_verts.getAry(), "positions");
    if (r)
        r = sameBits(a.m_texCords.getAry(), b.m_texCords.getAry(), "texture coordinates");
    if (r)
        r = sameBits(a.m_normals.getAry(), b.m_normals.getAry(), "normals");
    if (r)
        r = sameBits(a.m_faces.getAry(), b.m_faces.getAry(), "faces");
    return r;
}

// A log sink that notes which thread wrote each line.
class CThreadLog : public LogCapture {
public:
    void logMsgBase(const std::string& sMsg) override
    {
        m_threads.push_back(std::this_thread::get_id());
        LogCapture::logMsgBase(sMsg);
    }
    // Expects every line to come from the calling thread.
    void expectAllFromThisThread() const
    {
        for (const std::thread::id& id : m_threads)
            EXPECT_EQ(std::this_thread::get_id(), id) << "a log line from another thread";
    }

private:
    std::vector<std::thread::id> m_threads;
};

// The name under which ldr keeps the texture p; empty if none.
template <class TLoader> std::string texNameOf(const TLoader& ldr, const ctl::Sp<const Vo3d::TTexRead>& p)
{
    for (const auto& kv : ldr.m_texLib.all())
        if (kv.second == p)
            return kv.first;
    return "";
}

// The same working mesh, the same cuts and the same models: materials
// (name and colours) and texture names.
template <class TLoader> void expectSameParts(const TLoader& a, const TLoader& b)
{
    EXPECT_TRUE(sameMesh(a.m_meshData, b.m_meshData)) << "working mesh";
    ASSERT_EQ(a.m_cuts.size(), b.m_cuts.size());
    for (size_t i = 0; i < a.m_cuts.size(); i++)
        EXPECT_TRUE(sameMesh(a.m_cuts[i], b.m_cuts[i])) << "cut " << i;
    ASSERT_EQ(a.getModels().size(), b.getModels().size());
    for (size_t i = 0; i < a.getModels().size(); i++) {
        const Vo3d::VoMaterial& ma = *a.getModels()[i].getMaterial();
        const Vo3d::VoMaterial& mb = *b.getModels()[i].getMaterial();
        EXPECT_EQ(ma.m_sName, mb.m_sName) << "model " << i;
        EXPECT_EQ(0, std::memcmp(&ma.m_amb, &mb.m_amb, sizeof(Vo3d::TColor) * 4)) << "model " << i;
        EXPECT_EQ(texNameOf(a, a.getModels()[i].getTexture()), texNameOf(b, b.getModels()[i].getTexture()));
    }
    EXPECT_EQ(a.m_mtlLib.size(), b.m_mtlLib.size());
}

struct TReadRun {
    bool m_isOK = false;
    std::vector<std::string> m_log;
};

// Reads s (from memory, or from the file sFile when given) with or without
// the worker thread; every log line must come from this thread.
template <class TLoader>
TReadRun readOneWay(TLoader& ldr, const std::string& s, const std::string& sFile, bool isThreaded, size_t batchLines)
{
    ldr.m_cfg.m_isThreaded = isThreaded;
    ldr.m_cfg.m_batchLines = batchLines;
    ldr.m_sPath = testOutDir();
    CThreadLog log;
    TReadRun r;
    r.m_isOK = sFile.empty() ? ldr.readObjText(s) : ldr.loadFile(sFile);
    r.m_log = log.lines();
    log.expectAllFromThisThread();
    return r;
}

// The two-thread reading of s (or of the file sFile when given) with each
// batch size against the one-thread reading: the same result, the same log
// lines, the same parts, and whatever else expectMore(one, two) compares.
// Returns the one-thread reading's run.
template <class TLoader, class FExpect>
TReadRun compareWithOneThread(const std::string& s, const std::string& sFile, const std::vector<size_t>& batchSizes,
                              FExpect expectMore)
{
    TLoader one;
    const TReadRun r1 = readOneWay(one, s, sFile, false, 1);
    for (size_t n : batchSizes) {
        SCOPED_TRACE("batch of " + std::to_string(n) + " lines");
        TLoader two;
        const TReadRun r2 = readOneWay(two, s, sFile, true, n);
        EXPECT_EQ(r1.m_isOK, r2.m_isOK);
        EXPECT_EQ(r1.m_log, r2.m_log);
        expectSameParts(one, two);
        expectMore(one, two);
    }
    return r1;
}

} // namespace votest
