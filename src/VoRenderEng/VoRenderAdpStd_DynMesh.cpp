// The standard mesh adapter for moving vertices.
#include "core/VoRenderAdpStd.h"
#include "core/VoRenderEng.h"

#include "VoGLState.h"

#include <GLES2/gl2.h>

namespace Vo3d {

namespace {

// Draws a mesh whose triangles stay fixed while setVerts replaces its positions and normals.
// m_verts in main memory is the master copy: the constructor fills it, cutBatches divides the
// indices into batches, and sendToGL makes a vertex and an index buffer for each. setVerts then
// rewrites the records and uploads them into the same buffers, which render draws. A batch with an
// empty m_vertMap uses m_verts directly; otherwise the map leads from the batch's own vertex
// numbers to m_verts.
constexpr size_t K_maxBatchVerts = 65535;

void setPosNorm(CMeshAdpStd::TVertTN& o, const TVec3& p, const TVec3& n)
{
    o.vx = p.x;
    o.vy = p.y;
    o.vz = p.z;
    o.nx = n.x;
    o.ny = n.y;
    o.nz = n.z;
}

} // namespace

// The number of positions sets the number of vertices; missing normals or texture coordinates
// become zero. The caller's index list is copied, because it is trimmed and corrected before use.
CDynMeshAdpStd::CDynMeshAdpStd(const TDynMeshData& rData, const Sp<const TShaderData>& pShdrDt, uint32_t gen)
    : TGLGenStamp(gen), m_sName(rData.m_sName), m_pShaderData(pShdrDt)
{
    const size_t n = rData.m_pos.size();
    m_verts.resize(n);
    for (size_t i = 0; i < n; i++) {
        CMeshAdpStd::TVertTN& o = m_verts[i];
        setPosNorm(o, rData.m_pos[i], i < rData.m_norm.size() ? rData.m_norm[i] : TVec3(0.0f));
        const TVec2 t = i < rData.m_tex.size() ? rData.m_tex[i] : TVec2(0.0f);
        o.tx = t.x;
        o.ty = t.y;
    }
    std::vector<uint32_t> idx(rData.m_idx);
    // Drops an incomplete last triangle: 8 indices become 6.
    idx.resize(idx.size() / 3 * 3);
    // An index beyond the vertices is pointed at vertex 0, since cutBatches and getCorners look
    // vertices up without a range check.
    for (uint32_t& i : idx)
        if (i >= n)
            i = 0;
    m_isRestorable = VoRenderEng::getInstance()->isAutoRestore();
    // Batches are cut even without a live context, because they are kept in main memory and the
    // buffers can be made from them later. Batches cut for 16-bit indices need no extension.
    if (!isLive()) {
        warnDead("CDynMeshAdpStd() [" + m_sName + "]");
        cutBatches(idx, n <= K_maxBatchVerts); // no driver to ask
        return;
    }
    cutBatches(idx, n <= K_maxBatchVerts || CMeshAdpStd::canIdx32());
    sendToGL();
}

CDynMeshAdpStd::~CDynMeshAdpStd() { dropGL(); }

// One batch over all vertices when the indices can address them, else
// batches of at most K_maxBatchVerts vertices each, filled triangle by
// triangle in order.
void CDynMeshAdpStd::cutBatches(const std::vector<uint32_t>& idx, bool isWhole)
{
    m_batches.clear();
    if (isWhole) {
        // With at most 65535 vertices the highest index is 65534, so narrowing to 16 bits loses
        // nothing. m_vertMap stays empty, which marks the batch as using m_verts as it is.
        TBatch b;
        b.m_vertNum = m_verts.size();
        if (b.m_vertNum <= K_maxBatchVerts)
            b.m_idx16.assign(idx.begin(), idx.end());
        else
            b.m_idx32 = idx;
        m_batches.push_back(std::move(b));
        return;
    }
    // Number of each vertex within the batch being filled; UINT32_MAX means it is not in that
    // batch yet.
    std::vector<uint32_t> local(m_verts.size(), UINT32_MAX);
    TBatch b;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        // Counts the vertices this triangle would add. A new vertex named twice by the triangle
        // counts twice, so the batch may close slightly early but does not exceed the limit.
        size_t fresh = 0;
        for (size_t k = 0; k < 3; k++)
            fresh += local[idx[t + k]] == UINT32_MAX ? 1u : 0u;
        // With 65534 vertices held and 2 fresh ones the sum is 65536, so the batch is closed and
        // the whole triangle goes to the next. Only the entries this batch used are reset, which
        // avoids clearing the full table at each cut.
        if (b.m_vertMap.size() + fresh > K_maxBatchVerts) {
            for (uint32_t v : b.m_vertMap)
                local[v] = UINT32_MAX;
            b.m_vertNum = b.m_vertMap.size();
            m_batches.push_back(std::move(b));
            b = TBatch();
        }
        for (size_t k = 0; k < 3; k++) {
            const uint32_t v = idx[t + k];
            if (local[v] == UINT32_MAX) {
                local[v] = (uint32_t)b.m_vertMap.size();
                b.m_vertMap.push_back(v);
            }
            b.m_idx16.push_back((uint16_t)local[v]);
        }
    }
    b.m_vertNum = b.m_vertMap.size();
    m_batches.push_back(std::move(b));
}

void CDynMeshAdpStd::sendToGL()
{
    VoGLState& st = VoGLState::get();
    for (TBatch& b : m_batches) {
        glGenBuffers(1, &b.m_vbo);
        uploadVerts(b, true);
        glGenBuffers(1, &b.m_ibo);
        st.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.m_ibo);
        if (!b.m_idx32.empty())
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(b.m_idx32.size() * 4), b.m_idx32.data(), GL_STATIC_DRAW);
        else
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(b.m_idx16.size() * 2), b.m_idx16.data(), GL_STATIC_DRAW);
    }
    m_isValid = true;
}

// The batch's records into its vertex buffer: made anew (isNew) or
// replaced in place.
void CDynMeshAdpStd::uploadVerts(TBatch& b, bool isNew)
{
    const CMeshAdpStd::TVertTN* p = m_verts.data();
    // Gathers the records in the batch's order: with a map of {7, 2}, record 0 is m_verts[7] and
    // record 1 is m_verts[2].
    if (!b.m_vertMap.empty()) {
        m_scratch.resize(b.m_vertMap.size());
        for (size_t i = 0; i < b.m_vertMap.size(); i++)
            m_scratch[i] = m_verts[b.m_vertMap[i]];
        p = m_scratch.data();
    }
    const GLsizeiptr n = (GLsizeiptr)(b.m_vertNum * sizeof(CMeshAdpStd::TVertTN));
    VoGLState::get().bindBuffer(GL_ARRAY_BUFFER, b.m_vbo);
    if (isNew)
        glBufferData(GL_ARRAY_BUFFER, n, p, GL_DYNAMIC_DRAW);
    else if (n > 0)
        glBufferSubData(GL_ARRAY_BUFFER, 0, n, p);
}

// Both arrays must hold at least as many elements as the mesh has vertices; texture coordinates
// stay as they were. The records are updated before the live check, so new positions are kept even
// while there is no context to upload to.
void CDynMeshAdpStd::setVerts(const TVec3* pPos, const TVec3* pNorm)
{
    for (size_t i = 0; i < m_verts.size(); i++)
        setPosNorm(m_verts[i], pPos[i], pNorm[i]);
    if (!isLive())
        return; // uploaded at the restore, if any
    for (TBatch& b : m_batches)
        uploadVerts(b, false);
}

// Positions of the triangle corners in drawing order, three per triangle, with shared vertices
// repeated. They come from m_verts, so they reflect the last setVerts.
std::vector<TVec3> CDynMeshAdpStd::getCorners() const
{
    std::vector<TVec3> out;
    for (const TBatch& b : m_batches) {
        const size_t n = b.m_idx32.empty() ? b.m_idx16.size() : b.m_idx32.size();
        for (size_t i = 0; i < n; i++) {
            const size_t local = b.m_idx32.empty() ? b.m_idx16[i] : b.m_idx32[i];
            const CMeshAdpStd::TVertTN& v = m_verts[b.m_vertMap.empty() ? local : b.m_vertMap[local]];
            out.emplace_back(v.vx, v.vy, v.vz);
        }
    }
    return out;
}

// Only the buffer names are dropped. The index lists and vertex maps stay, so sendToGL can build
// the buffers again without another cut.
void CDynMeshAdpStd::releaseGL()
{
    VoGLState& st = VoGLState::get();
    for (TBatch& b : m_batches) {
        st.deleteBuffer(b.m_vbo);
        st.deleteBuffer(b.m_ibo);
        b.m_vbo = b.m_ibo = 0;
    }
}

void CDynMeshAdpStd::render() const
{
    if (!restoreIfLost()) {
        warnDead("CDynMeshAdpStd::render() [" + m_sName + "]");
        return;
    }
    const Sp<const TShaderData> pData = m_pShaderData.lock();
    if (!pData || !m_isValid)
        return;
    const TShaderData::TAttrLoc& loc = pData->m_attrLoc;
    if (loc.m_vert < 0 && loc.m_tex < 0 && loc.m_norm < 0)
        return;
    VoGLState& st = VoGLState::get();
    for (const TBatch& b : m_batches) {
        // The vertex buffer has to be bound before setVertAttribs, because an attribute pointer
        // refers to the array buffer bound at the time of the call.
        st.bindBuffer(GL_ARRAY_BUFFER, b.m_vbo);
        CMeshAdpStd::setVertAttribs(st, loc);
        st.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.m_ibo);
        const bool is32 = !b.m_idx32.empty();
        glDrawElements(GL_TRIANGLES, (GLsizei)(is32 ? b.m_idx32.size() : b.m_idx16.size()),
                       is32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    }
}

} // namespace Vo3d
