// The standard mesh adapter: vertex and index buffers on the device.
#include "core/VoRenderAdpStd.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>
#include <new>

namespace Vo3d {

namespace {

// Packs a mesh into interleaved vertex records, uploads them in one or more batches and draws
// them. packFaces gives each triangle corner its own vertex, so the index list merely counts up
// from 0 and one list serves all batches. make drives construction: it checks that the context is
// live, packs, uploads through sendBufToGL and passes the packed data to keepPacked. render
// restores lost buffers if it can, then draws batch by batch with the attribute locations of the
// shared shader table.
constexpr GLsizei K_stride = sizeof(CMeshAdpStd::TVertTN);
// Eight floats without padding: position at byte 0, texture coordinate at 12, normal at 20.
// setVertAttribs has these offsets written out, so a change to the record must be made there too.
static_assert(sizeof(CMeshAdpStd::TVertTN) == 32, "vertex records are 32 bytes");
static_assert(sizeof(CMeshAdpStd::TTrianIdx) == 6, "16-bit triangles are 6 bytes");

std::atomic<bool> l_isIdx32Allowed{true};

// Null for an index past the end, which fillVert turns into zeros, so a face may lack a normal or
// texture coordinate.
template <class T> const T* itemAt(const vector<T>& a, size_t i) { return i < a.size() ? &a[i] : nullptr; }

// One vertex record of a face corner (of either layout: both name their
// indices m_vi, m_ti, m_ni); missing parts stay zero.
template <class C>
void fillVert(CMeshAdpStd::TVertTN& o, const C& c, const vector<TVec3>& verts, const vector<TVec2>& texCos,
              const vector<TVec3>& norms)
{
    const TVec3* v = itemAt(verts, c.m_vi);
    const TVec2* t = itemAt(texCos, c.m_ti);
    const TVec3* n = itemAt(norms, c.m_ni);
    o.vx = v ? v->x : 0.0f;
    o.vy = v ? v->y : 0.0f;
    o.vz = v ? v->z : 0.0f;
    o.tx = t ? t->x : 0.0f;
    o.ty = t ? t->y : 0.0f;
    o.nx = n ? n->x : 0.0f;
    o.ny = n ? n->y : 0.0f;
    o.nz = n ? n->z : 0.0f;
}

// The list 0, 1, 2 and so on, or null when memory runs out. For n = 0 one element is still
// allocated, so null means failure and not an empty mesh.
template <class T> std::unique_ptr<T[]> allocIdx(size_t n)
{
    std::unique_ptr<T[]> p(new (std::nothrow) T[n > 0 ? n : 1]);
    if (p)
        for (size_t i = 0; i < n; i++)
            p[i] = (T)i;
    return p;
}

// Looks for a whole word in a space-separated list. A hit inside a longer name, such as a name
// with a suffix, does not count, and the search goes on one character further. A null list, which
// glGetString returns on error, contains nothing.
bool hasToken(const char* sList, const char* sName)
{
    if (!sList)
        return false;
    const size_t n = std::strlen(sName);
    for (const char* p = std::strstr(sList, sName); p; p = std::strstr(p + 1, sName))
        if ((p == sList || p[-1] == ' ') && (p[n] == '\0' || p[n] == ' '))
            return true;
    return false;
}

// Packs faces (either layout) whose corners index src's arrays.
template <class F>
bool packFaces(const vector<F>& faces, const TMeshData& src, bool canIdx32, CMeshAdpStd::TPacked& out)
{
    typedef CMeshAdpStd::TVertTN TVertTN;
    // Cleared first, so that a failed call leaves an empty result and not the data of an earlier
    // one.
    out = CMeshAdpStd::TPacked();
    // Each triangle takes 3 records of 32 bytes, 96 in all. The check below keeps that product
    // from wrapping around and yielding an array that is too small.
    const size_t trianNum = faces.size();
    // Every corner is its own vertex: 3 per triangle.
    if (trianNum > SIZE_MAX / (3 * sizeof(TVertTN)))
        return false;
    std::unique_ptr<TVertTN[]> pVerts(new (std::nothrow) TVertTN[trianNum > 0 ? trianNum * 3 : 1]);
    if (!pVerts)
        return false;
    const vector<TVec3>& verts = src.m_verts.getAry();
    const vector<TVec2>& texCos = src.m_texCords.getAry();
    const vector<TVec3>& norms = src.m_normals.getAry();
    TVertTN* o = pVerts.get();
    for (const F& f : faces)
        for (int k = 0; k < 3; k++)
            fillVert(*o++, f.corner(k), verts, texCos, norms);

    const size_t maxTrian16 = CMeshAdpStd::K_maxTrian16;
    // 32-bit indices are used only when allowed and needed; the mesh is then a single batch.
    // Otherwise batches hold at most K_maxTrian16 triangles, and a smaller mesh gets a batch of
    // its own size.
    const bool isIdx32 = canIdx32 && trianNum > maxTrian16;
    out.m_batchTrian = isIdx32 ? trianNum : (trianNum < maxTrian16 ? trianNum : maxTrian16);
    out.m_idxNum = out.m_batchTrian * 3;
    if (isIdx32)
        out.m_pIdx32 = allocIdx<uint32_t>(out.m_idxNum);
    else
        out.m_pIdx16 = allocIdx<uint16_t>(out.m_idxNum);
    if (!out.m_pIdx32 && !out.m_pIdx16) {
        out = CMeshAdpStd::TPacked();
        return false;
    }
    out.m_pVerts = std::move(pVerts);
    out.m_vertNum = trianNum * 3;
    out.m_trianNum = trianNum;
    return true;
}

} // namespace

// Rounds up: 250 triangles in batches of 100 give (250 + 99) / 100 = 3. An empty mesh has a batch
// size of 0, which must not reach the division, and counts as one empty batch.
size_t CMeshAdpStd::TPacked::batchNum() const
{
    if (m_batchTrian == 0)
        return 1;
    return m_trianNum == 0 ? 1 : (m_trianNum + m_batchTrian - 1) / m_batchTrian;
}

bool CMeshAdpStd::packMesh(const TMeshData& rMeshData, bool canIdx32, TPacked& out)
{
    return packFaces(rMeshData.m_faces.getAry(), rMeshData, canIdx32, out);
}

bool CMeshAdpStd::packMesh(const TMeshTris& tris, bool canIdx32, TPacked& out)
{
    return packFaces(tris.m_tris, tris.m_src, canIdx32, out);
}

// Read when a mesh is being made; the index type of meshes already uploaded is not changed here.
void CMeshAdpStd::setIdx32Allowed(bool isAllowed) { l_isIdx32Allowed = isAllowed; }

// The flag is tested first, so the driver is not asked when 32-bit indices are switched off.
bool CMeshAdpStd::canIdx32() { return l_isIdx32Allowed.load() && hasIdx32Ext(); }

// Needs a context current on the calling thread, as it queries the driver.
bool CMeshAdpStd::hasIdx32Ext()
{
    return hasToken((const char*)glGetString(GL_EXTENSIONS), "GL_OES_element_index_uint");
}

CMeshAdpStd::CMeshAdpStd(const TMeshData& rMeshData, const Sp<const TShaderData>& pShdrDt, uint32_t gen)
    : TGLGenStamp(gen), m_sName(rMeshData.m_sName), m_pShaderData(pShdrDt)
{
    make(rMeshData.m_faces.size(), [&](bool canIdx32, TPacked& out) { return packMesh(rMeshData, canIdx32, out); });
}

CMeshAdpStd::CMeshAdpStd(const TMeshTris& tris, const Sp<const TShaderData>& pShdrDt, uint32_t gen)
    : TGLGenStamp(gen), m_sName(tris.m_sName), m_pShaderData(pShdrDt)
{
    make(tris.m_tris.size(), [&](bool canIdx32, TPacked& out) { return packMesh(tris, canIdx32, out); });
}

// Common part of both constructors; pack hides which face layout is used. Without a live context,
// or when packing fails, it returns before any buffer is made.
void CMeshAdpStd::make(size_t trianNum, const std::function<bool(bool, TPacked&)>& pack)
{
    if (!isLive()) {
        warnDead("CMeshAdpStd() [" + m_sName + "]");
        return;
    }
    // Only meshes beyond the 16-bit range need to know about the extension.
    const bool canIdx32 = trianNum > K_maxTrian16 && CMeshAdpStd::canIdx32();
    TPacked packed;
    if (!pack(canIdx32, packed)) {
        m_errMsg = "out of memory packing mesh '" + m_sName + "'";
        logErr("CMeshAdpStd: " + m_errMsg);
        return;
    }
    m_vboPntNum = packed.m_vertNum;
    m_vboTrianIdxNum = packed.m_trianNum;
    // Must match the index data being uploaded, since drawBatch derives the GL index type from it.
    m_isIdx32 = packed.isIdx32();
    m_isValid = sendBufToGL(packed);
    keepPacked(packed);
}

CMeshAdpStd::~CMeshAdpStd() { dropGL(); }

void CMeshAdpStd::releaseGL()
{
    VoGLState& st = VoGLState::get();
    for (const TBatch& b : m_batches) {
        st.deleteBuffer(b.m_vboBufGLidx);
        st.deleteBuffer(b.m_vboTrianBufGLidx);
    }
    // sendBufToGL appends to this list, so entries left here would be drawn along with the new
    // batches after a rebuild.
    m_batches.clear();
}

bool CMeshAdpStd::sendBufToGL(const TPacked& packed)
{
    const size_t batchNum = packed.batchNum();
    m_batches.reserve(batchNum);
    const size_t idxSize = packed.isIdx32() ? sizeof(uint32_t) : sizeof(uint16_t);
    const void* pIdx = packed.isIdx32() ? (const void*)packed.m_pIdx32.get() : (const void*)packed.m_pIdx16.get();
    for (size_t i = 0; i < batchNum; i++) {
        TBatch b;
        // Batch i starts at this triangle, hence at vertex record first * 3. Its vertex buffer
        // begins there, so its indices start from 0 again.
        const size_t first = i * packed.m_batchTrian;
        // The last batch takes what remains: with 250 triangles in batches of 100, batch 2 starts
        // at 200 and gets 50.
        b.m_trianNum = packed.m_trianNum - first < packed.m_batchTrian ? packed.m_trianNum - first : packed.m_batchTrian;
        glGenBuffers(1, &b.m_vboBufGLidx);
        VoGLState::get().bindBuffer(GL_ARRAY_BUFFER, b.m_vboBufGLidx);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(b.m_trianNum * 3 * sizeof(TVertTN)), packed.m_pVerts.get() + first * 3,
                     GL_STATIC_DRAW);
        glGenBuffers(1, &b.m_vboTrianBufGLidx);
        VoGLState::get().bindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.m_vboTrianBufGLidx);
        // Uploads the beginning of the common index list, as long as this batch needs; a short
        // last batch uses fewer entries of the same list.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(b.m_trianNum * 3 * idxSize), pIdx, GL_STATIC_DRAW);
        m_batches.push_back(b);
    }
    return true;
}

void CMeshAdpStd::render() const
{
    if (!restoreIfLost()) {
        warnDead("CMeshAdpStd::render() [" + m_sName + "]");
        return;
    }
    // The table is held only weakly by the mesh. pData has to live until the loop ends, because
    // loc refers into it.
    const Sp<const TShaderData> pData = m_pShaderData.lock();
    if (!pData)
        return; // the render adapter that made this mesh is gone
    const TShaderData::TAttrLoc& loc = pData->m_attrLoc;
    if (loc.m_vert < 0 && loc.m_tex < 0 && loc.m_norm < 0)
        return; // no program to feed
    for (const TBatch& b : m_batches)
        drawBatch(b, loc);
}

// Describes the record layout to the GL for the array buffer bound at the moment, so callers bind
// theirs first; CDynMeshAdpStd, which uses the same records, calls it too. Attributes with a
// negative location are left out.
void CMeshAdpStd::setVertAttribs(VoGLState& st, const TShaderData::TAttrLoc& loc)
{
    const struct {
        T_glLocIdx loc;
        GLint size;
        size_t offset;
    } attrs[3] = {{loc.m_vert, 3, 0}, {loc.m_tex, 2, 12}, {loc.m_norm, 3, 20}};
    for (const auto& a : attrs) {
        if (a.loc < 0)
            continue;
        st.enableAttrib((GLuint)a.loc);
        st.attribPointer((GLuint)a.loc, a.size, GL_FLOAT, false, K_stride, a.offset);
    }
}

void CMeshAdpStd::drawBatch(const TBatch& b, const TShaderData::TAttrLoc& loc) const
{
    VoGLState& st = VoGLState::get();
    st.bindBuffer(GL_ARRAY_BUFFER, b.m_vboBufGLidx);
    setVertAttribs(st, loc);
    st.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.m_vboTrianBufGLidx);
    // The null pointer is a byte offset of 0 into the bound element buffer, not a client array.
    glDrawElements(GL_TRIANGLES, (GLsizei)(b.m_trianNum * 3), m_isIdx32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   nullptr);
}

} // namespace Vo3d
