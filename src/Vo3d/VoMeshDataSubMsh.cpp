// Sub-mesh extraction (a run of faces, or TMeshTris triangles, as a record
// with compact, renumbered arrays) and the debug dump of a mesh's arrays.
//
// The OBJ reader cuts whole files of millions of faces through getSubMesh, so
// every renumbering lookup is O(1): indices inside the window of indices the
// run actually uses go through a flat table, the rest (indices far outside
// that window, e.g. ones that refer to no element) through a hash map. The
// window is used only when it is at most a small multiple of the number of
// corners, so one call costs O(faces) whatever the size of the source arrays.
#include <Vo3d.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>

namespace Vo3d {

namespace {

typedef TMeshData::TFaceIdx TFaceIdx;

class CSubMeshHelper {
public:
    struct TLnk {
        size_t m_idxOri = 0; // index in the source mesh
        size_t m_idxNew = 0; // index in the sub-mesh
    };

    // Source index -> sub-mesh index; links numbered 0, 1, 2, ... in order
    // of creation, each source index once.
    class TIdxLnkTable {
    public:
        // Prepares the flat table for the source indices lo..hi that a run of
        // nCorners corners uses, if that range is dense enough.
        void setWindow(size_t lo, size_t hi, size_t nCorners);
        size_t checkAddLnk(const size_t idxOri)
        {
            const size_t slot = idxOri - m_winLo; // wraps to a huge value below the window
            if (slot < m_winSize) {
                size_t& rNew = m_win[slot];
                if (rNew == 0)
                    rNew = addLnk(idxOri) + 1;
                return rNew - 1;
            }
            return checkAddLnkMap(idxOri);
        }
        const vector<TLnk>& links() const { return m_ary; }

    private:
        size_t addLnk(size_t idxOri)
        {
            TLnk lnk;
            lnk.m_idxOri = idxOri;
            lnk.m_idxNew = m_ary.size();
            m_ary.push_back(lnk);
            return lnk.m_idxNew;
        }
        size_t checkAddLnkMap(const size_t idxOri);

        vector<TLnk> m_ary;
        size_t m_winLo = 0;
        size_t m_winSize = 0;
        std::unique_ptr<size_t[]> m_win; // sub-mesh index + 1 per window slot, 0: none yet
        std::unordered_map<size_t, size_t> m_map;
    };

    template <class F> CSubMeshHelper(const vector<F>& faces, size_t faceStrt, size_t faceEnd);
    template <class F> void addTranslateFace(const F& faceOri, TFaceIdx& faceNew);

    TIdxLnkTable m_vTab; // positions
    TIdxLnkTable m_nTab; // normals
    TIdxLnkTable m_tTab; // texture coordinates
};

void CSubMeshHelper::TIdxLnkTable::setWindow(size_t lo, size_t hi, size_t nCorners)
{
    if (lo > hi)
        return;
    const size_t span = hi - lo; // one less than the window size
    if (span >= 64 + 4 * nCorners)
        return;
    m_win.reset(new (std::nothrow) size_t[span + 1]());
    if (!m_win)
        return; // the hash map serves every index
    m_winLo = lo;
    m_winSize = span + 1;
    // Every index of the window may get a link, at most one per corner.
    m_ary.reserve(std::min(m_winSize, nCorners));
}

size_t CSubMeshHelper::TIdxLnkTable::checkAddLnkMap(const size_t idxOri)
{
    auto it = m_map.find(idxOri);
    if (it != m_map.end())
        return it->second;
    const size_t idxNew = addLnk(idxOri);
    m_map.emplace(idxOri, idxNew);
    return idxNew;
}

// The smallest and largest index of one kind over a run of faces.
struct TIdxRange {
    size_t m_lo = SIZE_MAX;
    size_t m_hi = 0;
    void add(size_t idx)
    {
        m_lo = idx < m_lo ? idx : m_lo;
        m_hi = idx > m_hi ? idx : m_hi;
    }
};

template <class F> CSubMeshHelper::CSubMeshHelper(const vector<F>& faces, size_t faceStrt, size_t faceEnd)
{
    if (faceStrt >= faceEnd)
        return;
    // Three ranges in locals (not arrays indexed in the loop), so that they
    // stay in registers over millions of corners.
    TIdxRange rv, rt, rn;
    for (size_t i = faceStrt; i < faceEnd; i++) {
        for (int k = 0; k < 3; k++) {
            const auto& c = faces[i].corner(k);
            rv.add(c.m_vi);
            rt.add(c.m_ti);
            rn.add(c.m_ni);
        }
    }
    const size_t nCorners = 3 * (faceEnd - faceStrt);
    m_vTab.setWindow(rv.m_lo, rv.m_hi, nCorners);
    m_tTab.setWindow(rt.m_lo, rt.m_hi, nCorners);
    m_nTab.setWindow(rn.m_lo, rn.m_hi, nCorners);
}

template <class F> void CSubMeshHelper::addTranslateFace(const F& faceOri, TFaceIdx& faceNew)
{
    for (int k = 0; k < 3; k++) {
        const auto& c = faceOri.corner(k);
        faceNew.m_verts[k].m_vi = m_vTab.checkAddLnk(c.m_vi);
        faceNew.m_verts[k].m_ti = m_tTab.checkAddLnk(c.m_ti);
        faceNew.m_verts[k].m_ni = m_nTab.checkAddLnk(c.m_ni);
    }
}

// Appends the source elements of the links in link order; an index without
// an element gives the zero vector.
template <class TV>
void copyLinked(const SafeAry<TV>& src, const CSubMeshHelper::TIdxLnkTable& tab, SafeAry<TV>& dst)
{
    vector<TV>& rDst = dst.getAry();
    rDst.reserve(rDst.size() + tab.links().size());
    for (const CSubMeshHelper::TLnk& lnk : tab.links()) {
        TV d(0.0f);
        src.getAt(lnk.m_idxOri, d);
        rDst.push_back(d);
    }
}

template <class TV> void logAll(const string& sTitle, const SafeAry<TV>& ary)
{
    logDbg(sTitle);
    for (const TV& v : ary.getAry())
        logDbg(toStr(v));
}

// Appends faces [faceStrt, faceEnd) of faces, whose indices name src's
// elements, to mesh. Faces and elements are read by index and copied
// before anything is appended, so mesh may even be src.
template <class F>
void appendSub(const TMeshData& src, const vector<F>& faces, size_t faceStrt, size_t faceEnd, TMeshData& mesh)
{
    CSubMeshHelper helper(faces, faceStrt, faceEnd);
    // The new faces are appended as addTrian appends them (default faces,
    // corner 3 stays (0, 0, 0)), each written in place while in cache.
    vector<TFaceIdx>& rOut = mesh.m_faces.getAry();
    rOut.reserve(rOut.size() + (faceEnd - faceStrt));
    for (size_t i = faceStrt; i < faceEnd; i++) {
        rOut.emplace_back();
        helper.addTranslateFace(faces[i], rOut.back());
    }
    copyLinked(src.m_verts, helper.m_vTab, mesh.m_verts);
    copyLinked(src.m_texCords, helper.m_tTab, mesh.m_texCords);
    copyLinked(src.m_normals, helper.m_nTab, mesh.m_normals);
}

} // namespace

void VoMeshData::getSubMesh(TMeshData& mesh, size_t faceStrt, size_t N) const
{
    // Faces past the end are skipped; the range never wraps around.
    const vector<TFaceIdx>& faces = m_faces.getAry();
    const size_t faceEnd = faceStrt < faces.size() ? faceStrt + std::min(N, faces.size() - faceStrt) : faceStrt;
    appendSub(*this, faces, faceStrt, faceEnd, mesh);
}

void TMeshTris::toMeshData(TMeshData& out) const { appendSub(m_src, m_tris, 0, m_tris.size(), out); }

void VoMeshData::dbgPrint() const
{
    logAll("---- Verts", m_verts);
    logAll("---- TexCords", m_texCords);
    logAll("---- Normals", m_normals);
}

} // namespace Vo3d
