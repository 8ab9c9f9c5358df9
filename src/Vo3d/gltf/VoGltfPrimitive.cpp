// A glTF primitive (triangles, strips or fans) as an engine triangle mesh.
#include "VoGltfPrimitive.h"

#include "VoGltfAccessor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Vo3d {
namespace gltf {

namespace {

// Turns one glTF triangle primitive into a TMeshData and estimates beforehand how many bytes that
// takes. buildPrimitive checks the mode and the accessors' counts, reads the vertex arrays, then
// the indices, and last makes the triangles. The steps share the output mesh: buildFaces takes the
// positions from it and treats an empty normal array as the call for flat normals, so readVertices
// must run first. A failing step records its reason in the TFault and ends the chain.
// primitiveBytes counts triangles with the same triangleNum as the building.
typedef TMeshData::TFaceIdx TFaceIdx;
typedef TFaceIdx::TVertIdx TVertIdx;

// Triangles that n vertex indices make in mode (leftovers dropped).
size_t triangleNum(uint32_t mode, size_t n)
{
    if (mode == K_triangles)
        return n / 3;
    // A strip or fan gains one triangle with each vertex after the second: 5 indices make 3. The
    // test is needed because n is unsigned, and n - 2 would wrap round to a huge number for 0 or
    // 1.
    return n >= 3 ? n - 2 : 0;
}

// The places in the vertex sequence of triangle t's corners, in the order
// the format defines for each mode (so the winding is kept).
void triangleCorners(uint32_t mode, size_t t, size_t c[3])
{
    // Odd triangles of a strip swap their last two corners to keep the winding: t = 0 gives 0, 1,
    // 2 and t = 1 gives 1, 3, 2.
    if (mode == K_triStrip) { // {v(t), v(t + 1 + t % 2), v(t + 2 - t % 2)}
        c[0] = t;
        c[1] = t + 1 + t % 2;
        c[2] = t + 2 - t % 2;
    } else if (mode == K_triFan) { // {v(t + 1), v(t + 2), v(0)}
        c[0] = t + 1;
        c[1] = t + 2;
        c[2] = 0;
    } else {
        c[0] = 3 * t;
        c[1] = 3 * t + 1;
        c[2] = 3 * t + 2;
    }
}

// Every attribute of the primitive has POSITION's count.
bool checkAttribCounts(const TDoc& doc, const TPrimitive& prim, uint64_t vertNum, const string& sPath, TFault& fault)
{
    // Attributes the mesh does not take are checked too. Passing here is what lets readAttrib use
    // an accessor index without testing it again.
    for (const TAttribute& at : prim.m_attribs) {
        const string sAttr = sPath + ".attributes." + at.m_sName;
        if (at.m_accessor >= doc.m_accessors.size())
            return fault.fail(sAttr, "no such accessor");
        const uint64_t n = doc.m_accessors[at.m_accessor].m_count;
        if (n != vertNum)
            return fault.fail(sAttr, "count " + std::to_string(n) + " differs from POSITION's " +
                                         std::to_string(vertNum));
    }
    return true;
}

// Accessor acc of an attribute as floats, nComp a vertex (not a matrix).
bool readAttrib(const TDoc& doc, const CBufferStore& bufs, size_t acc, uint32_t nComp, const string& sAttr,
                std::vector<float>& out, TFault& fault)
{
    const TAccessor& a = doc.m_accessors[acc];
    if (a.m_nComp != nComp || a.m_isMatrix)
        return fault.fail(sAttr, "must be VEC" + std::to_string(nComp));
    return readFloats(doc, bufs, acc, out, fault);
}

// The unit normal of a triangle, worked out in double so that no finite
// positions overflow; (0, 0, 1) for a triangle without area.
TVec3 flatNormal(const TVec3& p0, const TVec3& p1, const TVec3& p2)
{
    const double ax = (double)p1.x - p0.x, ay = (double)p1.y - p0.y, az = (double)p1.z - p0.z;
    const double bx = (double)p2.x - p0.x, by = (double)p2.y - p0.y, bz = (double)p2.z - p0.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    const double len = std::sqrt(cx * cx + cy * cy + cz * cz);
    // The negated test also catches a NaN length, which positions that are not finite can give.
    if (!(len > 0.0))
        return TVec3(0.0f, 0.0f, 1.0f);
    return TVec3((float)(cx / len), (float)(cy / len), (float)(cz / len));
}

// The attributes' arrays of the mesh: positions, normals when the
// primitive has them, texture coordinates of the set pTex reads.
bool readVertices(const TDoc& doc, const CBufferStore& bufs, const TPrimitive& prim, const string& sPath,
                  const TTexRef* pTex, TMeshData& out, TFault& fault)
{
    std::vector<float> f;
    if (!readAttrib(doc, bufs, prim.attrib("POSITION"), 3, sPath + ".attributes.POSITION", f, fault))
        return false;
    std::vector<TVec3>& verts = out.m_verts.getAry();
    verts.reserve(f.size() / 3);
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        verts.emplace_back(f[i], f[i + 1], f[i + 2]);

    const size_t accNorm = prim.attrib("NORMAL");
    if (accNorm != K_none) {
        if (!readAttrib(doc, bufs, accNorm, 3, sPath + ".attributes.NORMAL", f, fault))
            return false;
        std::vector<TVec3>& norms = out.m_normals.getAry();
        norms.reserve(f.size() / 3);
        for (size_t i = 0; i + 2 < f.size(); i += 3)
            norms.emplace_back(f[i], f[i + 1], f[i + 2]);
    }

    const string sTex = "TEXCOORD_" + std::to_string(pTex ? pTex->texCoordSet() : 0);
    const size_t accTex = prim.attrib(sTex);
    if (accTex != K_none) {
        if (!readAttrib(doc, bufs, accTex, 2, sPath + ".attributes." + sTex, f, fault))
            return false;
        const bool hasTransform = pTex && pTex->m_hasTransform;
        std::vector<TVec2>& texs = out.m_texCords.getAry();
        texs.reserve(f.size() / 2);
        for (size_t i = 0; i + 1 < f.size(); i += 2) {
            const TVec2 uv(f[i], f[i + 1]);
            // The transform is worked into the stored coordinates, so the mesh suits only the
            // texture reference it was built with.
            texs.push_back(hasTransform ? applyTexTransform(pTex->m_transform, uv) : uv);
        }
    }
    return true;
}

// The triangles over the vertex sequence (idx, or 0, 1, 2, ... without
// indices); flat normals, one a triangle, when the mesh has none.
bool buildFaces(uint32_t mode, const std::vector<uint32_t>* pIdx, const string& sPath, TMeshData& out, TFault& fault)
{
    const std::vector<TVec3>& verts = out.m_verts.getAry();
    const size_t n = pIdx ? pIdx->size() : verts.size();
    const size_t triNum = triangleNum(mode, n);
    // The vertex count does not bound the triangles, as a long list of indices can use a few
    // vertices over and over. Dividing the limit keeps the comparison free of overflow.
    if (triNum > K_maxReadBytes / sizeof(TFaceIdx))
        return fault.fail(sPath, std::to_string(triNum) + " triangles pass the reading limit of 1 GiB");
    // Settled before the loop, because the loop adds normals and the array would no longer be
    // empty after the first triangle.
    const bool isFlat = out.m_normals.size() == 0;
    std::vector<TFaceIdx>& faces = out.m_faces.getAry();
    faces.reserve(triNum);
    if (isFlat)
        out.m_normals.getAry().reserve(triNum);
    for (size_t t = 0; t < triNum; t++) {
        size_t c[3];
        triangleCorners(mode, t, c);
        TFaceIdx face;
        for (int k = 0; k < 3; k++) {
            const size_t v = pIdx ? (*pIdx)[c[k]] : c[k];
            // A flat normal goes by triangle, the rest by vertex: with the indices 0, 1, 2, 2, 1,
            // 3 in triangles mode, the corners of t = 1 get positions 2, 1, 3 and all three get
            // normal 1.
            face.m_verts[k] = TVertIdx(v, v, isFlat ? t : v);
        }
        // One normal is added per pass, so triangle t's normal lands at index t, the number its
        // corners already carry.
        if (isFlat)
            out.m_normals.add(flatNormal(verts[face.m_verts[0].m_vi], verts[face.m_verts[1].m_vi],
                                         verts[face.m_verts[2].m_vi]));
        faces.push_back(face);
    }
    return true;
}

void clearMesh(TMeshData& out)
{
    out.m_verts.clear();
    out.m_texCords.clear();
    out.m_normals.clear();
    out.m_faces.clear();
}

} // namespace

bool buildPrimitive(const TDoc& doc, const CBufferStore& bufs, const TPrimitive& prim, const string& sPath,
                    const TTexRef* pTex, TMeshData& out, TFault& fault)
{
    // The steps below append to the arrays, and normals left from an earlier use would turn the
    // flat ones off.
    clearMesh(out);
    if (!isTriangleMode(prim.m_mode))
        return fault.fail(sPath + ".mode", "mode " + std::to_string(prim.m_mode) + " draws no triangles");
    const size_t accPos = prim.attrib("POSITION");
    if (accPos == K_none)
        return fault.fail(sPath + ".attributes", "no POSITION");
    if (accPos >= doc.m_accessors.size())
        return fault.fail(sPath + ".attributes.POSITION", "no such accessor");
    const uint64_t vertNum = doc.m_accessors[accPos].m_count;
    bool ok = false;
    try {
        std::vector<uint32_t> idx;
        const bool hasIdx = prim.m_indices != K_none;
        // The order counts: the count check makes the accessor indices usable for readVertices,
        // and the faces come last because flat normals need the positions. The chain stops at the
        // first failure.
        ok = checkAttribCounts(doc, prim, vertNum, sPath, fault) &&
             readVertices(doc, bufs, prim, sPath, pTex, out, fault) &&
             (!hasIdx || readIndices(doc, bufs, prim.m_indices, vertNum, idx, fault)) &&
             buildFaces(prim.m_mode, hasIdx ? &idx : nullptr, sPath, out, fault);
    } catch (const std::bad_alloc&) {
        ok = fault.fail(sPath, "out of memory");
    }
    // Also reached after bad_alloc, when some arrays may be partly filled.
    if (!ok)
        clearMesh(out);
    return ok;
}

// For example, 4 vertices with 6 indices in triangles mode count as 4 times vertBytes, 6 index
// values and 2 faces; without a NORMAL attribute, 2 flat normals come on top.
uint64_t primitiveBytes(const TDoc& doc, const TPrimitive& prim, const TTexRef* pTex)
{
    const auto countOf = [&](size_t a) -> uint64_t {
        return a < doc.m_accessors.size() ? std::min(doc.m_accessors[a].m_count, K_maxReadBytes + 1) : 0;
    };
    const uint64_t vertNum = countOf(prim.attrib("POSITION"));
    const bool hasNormals = prim.attrib("NORMAL") != K_none;
    const bool hasTex = prim.attrib("TEXCOORD_" + std::to_string(pTex ? pTex->texCoordSet() : 0)) != K_none;
    // Positions, normals, coordinates, and the floats of one attribute as read.
    const uint64_t vertBytes = sizeof(TVec3) + (hasNormals ? sizeof(TVec3) : 0) + (hasTex ? sizeof(TVec2) : 0) +
                               3 * sizeof(float);
    // Without indices the vertices themselves are the sequence, so their count decides the
    // triangles and no index array enters the sum.
    const uint64_t idxNum = prim.m_indices != K_none ? countOf(prim.m_indices) : vertNum;
    const uint64_t triNum = triangleNum(prim.m_mode, (size_t)idxNum);
    const uint64_t triBytes = sizeof(TFaceIdx) + (hasNormals ? 0 : sizeof(TVec3));
    return vertNum * vertBytes + (prim.m_indices != K_none ? idxNum * sizeof(uint32_t) : 0) + triNum * triBytes;
}

TVec2 applyTexTransform(const TTexTransform& tr, const TVec2& uv)
{
    // Rotation pi / 2, scale 0.5 and offset (0, 1) take (1, 0) to (0, 0.5): scaling gives x = 0.5
    // and y = 0, then c = 0 and s = 1 give (0 + 0, 1 - 0.5).
    const float c = std::cos(tr.m_rotation), s = std::sin(tr.m_rotation);
    const float x = uv.x * tr.m_scale.x, y = uv.y * tr.m_scale.y;
    return TVec2(tr.m_offset.x + c * x + s * y, tr.m_offset.y - s * x + c * y);
}

} // namespace gltf
} // namespace Vo3d
