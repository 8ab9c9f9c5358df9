// Reference world-space triangles through tinygltf (see TinyGltfWorld.h).
#include "TinyGltfWorld.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace votest {

namespace {

using tinygltf::Model;

// Bound of what one accessor may hold (a broken count is not allocated).
const size_t K_maxValues = (size_t)1 << 28;

// How one element of an accessor lies in memory: cols columns of rows
// components, each column starting at a multiple of 4 bytes for matrices.
struct TLayout {
    // A 3 x 3 matrix of bytes has compBytes 1, colBytes 4 (one byte of padding), 9 components and
    // 12 bytes per element.
    size_t rows = 0, cols = 0, compBytes = 0, colBytes = 0;
    size_t comps() const { return rows * cols; }
    size_t elemBytes() const { return cols * colBytes; }
};

bool fail(std::string& sErr, const char* sWhat)
{
    sErr = sWhat;
    return false;
}

// 0 stands for an unknown component type, which layoutOf() turns into a failure.
size_t compBytesOf(int ct)
{
    switch (ct) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
    }
}

bool layoutOf(int type, int ct, TLayout& l)
{
    // l must come in fresh: cols still being 0 after the switch is what tells vectors and scalars
    // from matrices.
    l.compBytes = compBytesOf(ct);
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: l.rows = 1; break;
    case TINYGLTF_TYPE_VEC2: l.rows = 2; break;
    case TINYGLTF_TYPE_VEC3: l.rows = 3; break;
    case TINYGLTF_TYPE_VEC4: l.rows = 4; break;
    case TINYGLTF_TYPE_MAT2: l.rows = l.cols = 2; break;
    case TINYGLTF_TYPE_MAT3: l.rows = l.cols = 3; break;
    case TINYGLTF_TYPE_MAT4: l.rows = l.cols = 4; break;
    default: return false;
    }
    const bool isMatrix = l.cols != 0;
    if (!isMatrix)
        l.cols = 1;
    // Matrix columns are rounded up to 4 bytes: three shorts take 8 bytes instead of 6. Vectors
    // get no padding.
    l.colBytes = isMatrix ? (l.rows * l.compBytes + 3) / 4 * 4 : l.rows * l.compBytes;
    return l.compBytes != 0;
}

uint32_t littleEndian(const unsigned char* p, size_t n)
{
    // Built byte by byte, so the host's byte order does not matter: FF 01 gives 0x01FF = 511. n
    // may be at most 4.
    uint32_t v = 0;
    for (size_t i = 0; i < n; i++)
        v |= (uint32_t)p[i] << (8 * i);
    return v;
}

// One component; normalized integers map to [0, 1] or [-1, 1].
double component(const unsigned char* p, int ct, bool isNormalized)
{
    const uint32_t u = littleEndian(p, compBytesOf(ct));
    switch (ct) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        // Narrowing to 8 bits before widening restores the sign: 0xFF becomes -1 and not 255.
        const double v = (int8_t)(uint8_t)u;
        // -128 / 127 is slightly below -1, so it is clamped; -128 and -127 both give -1.
        return isNormalized ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return isNormalized ? u / 255.0 : u;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const double v = (int16_t)(uint16_t)u;
        return isNormalized ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return isNormalized ? u / 65535.0 : u;
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f = 0;
        // The bits are taken over as a float; a cast would convert the integer's value instead.
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Unsigned 32-bit integers end up here, and a double holds each of them exactly.
    default: return u;
    }
}

// count elements of layout l from buffer view `view`, starting at byteOffset
// and stride bytes apart, into out (count x comps values).
bool readElements(const Model& model, int view, size_t byteOffset, size_t count, size_t stride, const TLayout& l,
                  int ct, bool isNormalized, std::vector<double>& out, std::string& sErr)
{
    if (view < 0 || (size_t)view >= model.bufferViews.size())
        return fail(sErr, "buffer view out of range");
    const tinygltf::BufferView& bv = model.bufferViews[(size_t)view];
    if (bv.buffer < 0 || (size_t)bv.buffer >= model.buffers.size())
        return fail(sErr, "buffer out of range");
    const std::vector<unsigned char>& data = model.buffers[(size_t)bv.buffer].data;
    // The length is compared with what remains after the offset, because adding the two could
    // overflow.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset)
        return fail(sErr, "buffer view past its buffer");
    // The division bounds count before stride * (count - 1) is formed, so that product cannot
    // overflow. The last element needs only its own bytes, not a full stride: three float VEC3 at
    // stride 16 end at 32 + 12 = 44. With no elements nothing is read, so the offset does not
    // matter.
    if (count > 0 && (byteOffset > bv.byteLength || count - 1 > bv.byteLength / std::max<size_t>(stride, 1) ||
                      byteOffset + stride * (count - 1) + l.elemBytes() > bv.byteLength))
        return fail(sErr, "accessor past its buffer view");
    // Allocated after the range check, so a broken count fails before it costs memory.
    out.assign(count * l.comps(), 0.0);
    const unsigned char* base = data.data() + bv.byteOffset + byteOffset;
    // Values are written without gaps, column after column; stride and column padding exist on the
    // reading side only.
    for (size_t e = 0; e < count; e++)
        for (size_t c = 0; c < l.cols; c++)
            for (size_t r = 0; r < l.rows; r++)
                out[e * l.comps() + c * l.rows + r] =
                    component(base + e * stride + c * l.colBytes + r * l.compBytes, ct, isNormalized);
    return true;
}

bool applySparse(const Model& model, const tinygltf::Accessor& a, const TLayout& l, std::vector<double>& out,
                 std::string& sErr)
{
    const auto& sp = a.sparse;
    // A negative count is taken as no replacements.
    const size_t n = (size_t)std::max(sp.count, 0);
    TLayout idxLayout;
    std::vector<double> idx, val;
    if (!layoutOf(TINYGLTF_TYPE_SCALAR, sp.indices.componentType, idxLayout) ||
        sp.indices.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
        return fail(sErr, "bad sparse index type");
    // Indices and replacement values are both read tightly packed, each at its own element size.
    // The values have the accessor's own type and normalization.
    if (!readElements(model, sp.indices.bufferView, (size_t)sp.indices.byteOffset, n, idxLayout.elemBytes(),
                      idxLayout, sp.indices.componentType, false, idx, sErr) ||
        !readElements(model, sp.values.bufferView, (size_t)sp.values.byteOffset, n, l.elemBytes(), l,
                      a.componentType, a.normalized, val, sErr))
        return false;
    for (size_t k = 0; k < n; k++) {
        // An index equal to the count already fails, as it would write past the end of out.
        if (idx[k] >= (double)a.count)
            return fail(sErr, "sparse index past the accessor's count");
        // Replaces whole elements. If an index occurs twice, the later value stays.
        std::copy(val.begin() + (std::ptrdiff_t)(k * l.comps()), val.begin() + (std::ptrdiff_t)((k + 1) * l.comps()),
                  out.begin() + (std::ptrdiff_t)((size_t)idx[k] * l.comps()));
    }
    return true;
}

// Positions in the index sequence of the triangles of a topology over n
// vertices; empty for points and lines.
std::vector<size_t> triangleCorners(int mode, size_t n)
{
    std::vector<size_t> v;
    // A negative mode means none was set and counts as triangles, as in expandNode().
    if (mode == TINYGLTF_MODE_TRIANGLES || mode < 0) {
        // Left-over corners are dropped: 7 give two triangles.
        for (size_t i = 0; i + 3 <= n; i += 3)
            v.insert(v.end(), {i, i + 1, i + 2});
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // Every second triangle swaps its last two corners to keep the same winding: 0, 1, 2 is
        // followed by 1, 3, 2.
        for (size_t i = 0; i + 3 <= n; i++)
            v.insert(v.end(), {i, i + 1 + i % 2, i + 2 - i % 2});
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // The shared first vertex comes last in each triangle: four vertices give 1, 2, 0 and 2,
        // 3, 0.
        for (size_t i = 0; i + 3 <= n; i++)
            v.insert(v.end(), {i + 1, i + 2, 0});
    }
    return v;
}

// One node reached by the walk, with its world transform on that path.
struct TVisit {
    // A node reached by two paths has two visits, each with its own transform.
    int m_node = -1;
    TMat4 m_world;
};

// The nodes under `node` in walk order (roots down, children in order).
bool visitNodes(const Model& model, const CScenePose& pose, int node, const TMat4& parent, std::vector<bool>& onPath,
                std::vector<TVisit>& visits, std::string& sErr)
{
    if (node < 0 || (size_t)node >= model.nodes.size())
        return fail(sErr, "node out of range");
    // onPath marks the ancestors of the current node, not all nodes seen. Meeting one again is a
    // cycle that would recurse without end, while a node shared by two parents is simply visited
    // twice.
    if (onPath[(size_t)node])
        return fail(sErr, "node cycle");
    onPath[(size_t)node] = true;
    // The parent's transform stands on the left, so the node's local one acts first.
    const TMat4 world = mulMat4(parent, pose.localMatrix(model, node));
    visits.push_back({node, world});
    for (const int c : model.nodes[(size_t)node].children)
        if (!visitNodes(model, pose, c, world, onPath, visits, sErr))
            return false;
    // Cleared on the way up so that another branch may reach the node. After a failure the marks
    // stay set, and walkScene() stops there.
    onPath[(size_t)node] = false;
    return true;
}

TNodeWorlds worldsOf(const Model& model, const std::vector<TVisit>& visits)
{
    TNodeWorlds w;
    // Nodes the walk did not reach keep this identity, so m_isReached must be asked before using
    // it.
    w.m_world.assign(model.nodes.size(), identityMat4());
    w.m_isReached.assign(model.nodes.size(), false);
    for (const TVisit& v : visits) {
        // A joint can have just one world transform, so the first visit decides it.
        if (!w.m_isReached[(size_t)v.m_node])
            w.m_world[(size_t)v.m_node] = v.m_world;
        w.m_isReached[(size_t)v.m_node] = true;
    }
    return w;
}

bool expandPrimitive(const Model& model, const CScenePose& pose, const TVisit& v, const tinygltf::Primitive& p,
                     const TNodeWorlds& worlds, TWorldPrim& out, std::string& sErr)
{
    // Not an error: the primitive gets no corners, and expandNode() leaves it out.
    if (p.attributes.find("POSITION") == p.attributes.end())
        return true;
    std::vector<double> pos, idx;
    // Vertices are deformed and placed once each, before the indices repeat them as corners.
    if (!pose.worldPositions(model, v.m_node, p, v.m_world, worlds, pos, sErr))
        return false;
    const size_t nVert = pos.size() / 3;
    if (p.indices >= 0 && !readAccessor(model, p.indices, idx, sErr))
        return false;
    const size_t n = p.indices >= 0 ? idx.size() : nVert;
    for (const size_t k : triangleCorners(p.mode, n)) {
        // k is a place in the index list when there is one, else the vertex number itself.
        const size_t i = p.indices >= 0 ? (size_t)idx[k] : k;
        // Only indices that belong to a triangle are tested; those of points, lines or left-over
        // corners are not looked up.
        if (i >= nVert)
            return fail(sErr, "index past the vertices");
        out.m_corners.push_back({{pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]}});
    }
    return true;
}

bool expandNode(const Model& model, const CScenePose& pose, const TVisit& v, const TNodeWorlds& worlds,
                TWorldScene& scene)
{
    const tinygltf::Node& n = model.nodes[(size_t)v.m_node];
    if (n.mesh < 0)
        return true;
    if ((size_t)n.mesh >= model.meshes.size())
        return fail(scene.m_sErr, "mesh out of range");
    const tinygltf::Mesh& mesh = model.meshes[(size_t)n.mesh];
    for (size_t i = 0; i < mesh.primitives.size(); i++) {
        const tinygltf::Primitive& p = mesh.primitives[i];
        TWorldPrim wp;
        wp.m_node = v.m_node;
        wp.m_mesh = n.mesh;
        wp.m_prim = (int)i;
        wp.m_material = p.material;
        wp.m_mode = p.mode < 0 ? TINYGLTF_MODE_TRIANGLES : p.mode;
        // A negative determinant means the transform mirrors and turns the winding round. Two
        // negative scale axes cancel out.
        wp.m_isMirrored = det3(v.m_world) < 0;
        if (!expandPrimitive(model, pose, v, p, worlds, wp, scene.m_sErr))
            return false;
        // Primitives without triangles are dropped, so m_prim, the place in the mesh, can have
        // gaps.
        if (!wp.m_corners.empty())
            scene.m_prims.push_back(std::move(wp));
    }
    return true;
}

// Reports success without decoding, so that image contents cannot make a geometry file fail to
// load.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    return true;
}

} // namespace

std::vector<TPos3> TWorldScene::allCorners() const
{
    // Triangles follow the walk and the primitive order, three corners each, so two results can be
    // compared corner by corner.
    std::vector<TPos3> v;
    for (const TWorldPrim& p : m_prims)
        v.insert(v.end(), p.m_corners.begin(), p.m_corners.end());
    return v;
}

TMat4 nodeLocalMatrix(const tinygltf::Node& node)
{
    // A full matrix wins over translation, rotation and scale. Both sides are column-major, so it
    // is copied as it stands.
    if (node.matrix.size() == 16) {
        TMat4 m;
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    // A list of the wrong length counts as absent and gets the neutral value. The conditional
    // yields a temporary vector, which the reference keeps alive to the end of the function.
    const std::vector<double>& t = node.translation.size() == 3 ? node.translation : std::vector<double>{0, 0, 0};
    const std::vector<double>& q = node.rotation.size() == 4 ? node.rotation : std::vector<double>{0, 0, 0, 1};
    const std::vector<double>& s = node.scale.size() == 3 ? node.scale : std::vector<double>{1, 1, 1};
    // The formula below gives a pure rotation for a unit quaternion; q is used as given.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // Rows of the rotation matrix.
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    TMat4 m = identityMat4();
    for (size_t c = 0; c < 3; c++) {
        // Scaling column c by s[c] applies the scale before the rotation. A quarter turn about z
        // with x scale 2 makes the first column (0, 2, 0).
        for (size_t row = 0; row < 3; row++)
            m[c * 4 + row] = r[row][c] * s[c];
        m[12 + c] = t[c];
    }
    return m;
}

bool readAccessor(const Model& model, int a, std::vector<double>& out, std::string& sErr)
{
    if (a < 0 || (size_t)a >= model.accessors.size())
        return fail(sErr, "accessor out of range");
    const tinygltf::Accessor& acc = model.accessors[(size_t)a];
    TLayout l;
    if (!layoutOf(acc.type, acc.componentType, l))
        return fail(sErr, "bad accessor type");
    if (acc.normalized &&
        (acc.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT))
        return fail(sErr, "normalized accessor of floats or 32-bit integers");
    // Dividing the limit avoids an overflow in count * comps: a VEC4 may have at most 2^26
    // elements. comps() is not 0 once layoutOf() has succeeded.
    if (acc.count > K_maxValues / l.comps())
        return fail(sErr, "accessor too large");
    // Without a buffer view the zeros are the values, and sparse replacements go on top of them.
    out.assign(acc.count * l.comps(), 0.0);
    if (acc.bufferView >= 0) {
        const size_t view = (size_t)acc.bufferView;
        // A stride of 0 means tightly packed. The view index is tested here just to look up the
        // stride; readElements() reports a bad one.
        const size_t stride = view < model.bufferViews.size() && model.bufferViews[view].byteStride != 0
                                  ? model.bufferViews[view].byteStride
                                  : l.elemBytes();
        if (!readElements(model, acc.bufferView, acc.byteOffset, acc.count, stride, l, acc.componentType,
                          acc.normalized, out, sErr))
            return false;
    }
    // Sparse values come last because they override the base values.
    return !acc.sparse.isSparse || applySparse(model, acc, l, out, sErr);
}

bool loadTinyGltf(const std::string& sFile, Model& model, std::string& sErr)
{
    // Zeroed so that a missing or very short file does not match the magic; the text loader then
    // reports the failure.
    char magic[4] = {};
    std::ifstream(sFile, std::ios::binary).read(magic, 4);
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skipImage, nullptr);
    std::string sWarn;
    // The content decides between binary and text, not the file's extension.
    const bool isGlb = std::memcmp(magic, "glTF", 4) == 0;
    const bool isOK = isGlb ? loader.LoadBinaryFromFile(&model, &sErr, &sWarn, sFile)
                            : loader.LoadASCIIFromFile(&model, &sErr, &sWarn, sFile);
    // Gives callers a message for a failure that left none.
    if (!isOK && sErr.empty())
        sErr = "tinygltf cannot read " + sFile;
    return isOK;
}

TMat4 CScenePose::localMatrix(const Model& model, int node) const
{
    return nodeLocalMatrix(model.nodes[(size_t)node]);
}

bool CScenePose::worldPositions(const Model& model, int, const tinygltf::Primitive& p, const TMat4& world,
                                const TNodeWorlds&, std::vector<double>& out, std::string& sErr) const
{
    if (!readPositions(model, p, out, sErr))
        return false;
    // Without skin or morph handling, the node's world transform places the vertices as stored.
    transformPoints(world, out);
    return true;
}

bool readPositions(const Model& model, const tinygltf::Primitive& p, std::vector<double>& out, std::string& sErr)
{
    const auto it = p.attributes.find("POSITION");
    if (it == p.attributes.end())
        return fail(sErr, "primitive without POSITION");
    return readAccessor(model, it->second, out, sErr);
}

TWorldScene walkScene(const Model& model, const CScenePose& pose)
{
    TWorldScene scene;
    // A file without scenes is valid and gives an empty result.
    if (model.scenes.empty()) {
        scene.m_isOK = true;
        return scene;
    }
    scene.m_scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if ((size_t)scene.m_scene >= model.scenes.size()) {
        scene.m_sErr = "default scene out of range";
        return scene;
    }
    // Shared by all roots: each successful walk leaves it all false again.
    std::vector<bool> onPath(model.nodes.size(), false);
    std::vector<TVisit> visits;
    for (const int root : model.scenes[(size_t)scene.m_scene].nodes)
        if (!visitNodes(model, pose, root, identityMat4(), onPath, visits, scene.m_sErr))
            return scene;
    // All nodes are visited before any is expanded, because a skinned mesh may come before its
    // joints in walk order and needs their world transforms.
    const TNodeWorlds worlds = worldsOf(model, visits);
    for (const TVisit& v : visits)
        if (!expandNode(model, pose, v, worlds, scene))
            return scene;
    // Set at the very end. After a failure, m_prims may still hold the primitives expanded before
    // it.
    scene.m_isOK = true;
    return scene;
}

TWorldScene tinyGltfWorld(const std::string& sFile)
{
    TWorldScene scene;
    Model model;
    if (!loadTinyGltf(sFile, model, scene.m_sErr))
        return scene;
    // The base pose takes the nodes' stored transforms and ignores skins and morph targets.
    return walkScene(model, CScenePose());
}

} // namespace votest
