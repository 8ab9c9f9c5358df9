// Small animated glTF files.
#include "GltfAnimFiles.h"

#include "VoMeshShapes.h"

#include <vector>

using namespace voasset;
using std::vector;

namespace votest {

namespace {

// Adds a new material on each call and returns its index. Green and blue are cleared while red
// keeps its default; unlit lets meshes without normals, such as the bent arm, show their colour.
int redMaterial(CGltfWriter& w)
{
    TMaterial m;
    m.m_baseColor[1] = m.m_baseColor[2] = 0.0f;
    m.m_isUnlit = true;
    return w.addMaterial(m);
}

} // namespace

CGltfWriter movingCubeFile(EInterpolation interp)
{
    CGltfWriter w;
    TNode cube;
    cube.m_sName = "cube";
    cube.m_mesh = addShapeMesh(w, "cube", cubeShape(0.25f), redMaterial(w));
    const int node = w.addNode(cube);
    w.setDefaultScene(w.addScene("s", {node}));
    // A cubic spline key stores an in-tangent, a value and an out-tangent, so two Vec3 keys need
    // 18 floats instead of 6. The zero tangents make the cube ease in and out: at time 0.25 x is
    // -0.6875, where a linear track gives -0.5.
    const vector<float> values = interp == EInterpolation::CubicSpline
                                     ? vector<float>{0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}
                                     : vector<float>{-1, 0, 0, 1, 0, 0};
    TAnimation a;
    a.m_sName = "move";
    a.m_samplers.push_back(w.addKeys({0, 1}, values, EType::Vec3, interp));
    // The leading 0 is the index of the sampler pushed just above, within this animation.
    a.m_channels.push_back(TAnimChannel{0, node, EAnimPath::Translation});
    w.addAnimation(a);
    return w;
}

CGltfWriter bentArmFile(bool isSmallJoints)
{
    CGltfWriter w;
    // Two columns (x = -0.1, 0.1) by five rows (y = -1 .. 1).
    vector<float> pos, joints, weights;
    vector<uint32_t> idx;
    for (int r = 0; r < 5; r++) {
        const float y = -1.0f + 0.5f * (float)r;
        for (float x : {-0.1f, 0.1f}) {
            pos.insert(pos.end(), {x, y, 0.0f});
            // Each vertex names joints 0 and 1; the two spare slots carry weight 0 and have no
            // effect.
            joints.insert(joints.end(), {0, 1, 0, 0});
            // Rows 0 and 1 follow the lower joint, rows 3 and 4 the upper one, and the middle row
            // at y = 0 takes half of each, so the bend is shared there. The two weights add up to
            // 1.
            const float wUpper = r < 2 ? 0.0f : (r == 2 ? 0.5f : 1.0f);
            weights.insert(weights.end(), {1.0f - wUpper, wUpper, 0.0f, 0.0f});
        }
        if (r > 0) {
            // Corners of the cell between the previous row and this one. For r = 1 they are 0, 1,
            // 2, 3, giving triangles 0 1 3 and 0 3 2, both counter-clockwise seen from +z.
            const uint32_t a = (uint32_t)(2 * r - 2), b = a + 1, c = a + 2, d = a + 3;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    }
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats(pos, EType::Vec3);
    p.m_indices = w.addIndices(idx, EComp::U16);
    p.m_material = redMaterial(w);
    p.m_attributes["JOINTS_0"] = w.addQuantized(joints, EType::Vec4, isSmallJoints ? EComp::U8 : EComp::U16, false);
    p.m_attributes["WEIGHTS_0"] = isSmallJoints ? w.addQuantized(weights, EType::Vec4, EComp::U8, true)
                                                : w.addFloats(weights, EType::Vec4);
    TNode upper;
    upper.m_sName = "upper";
    // Relative to its parent at y = -1, so the joint rests at world y = 0, level with the
    // half-weighted row. It is added first because the parent lists it by index.
    upper.m_t = {0, 1, 0};
    const int nUpper = w.addNode(upper);
    TNode lower;
    lower.m_sName = "lower";
    lower.m_t = {0, -1, 0};
    lower.m_children = {nUpper};
    const int nLower = w.addNode(lower);
    // Inverse bind matrices: the joints' rest world transforms undone.
    const vector<float> ibms = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1,
                                1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    TSkin skin;
    // This order defines the joint numbers used in JOINTS_0 and the order of the matrices: lower
    // is 0 with a translation of +1 in y, upper is 1 with the identity.
    skin.m_joints = {nLower, nUpper};
    skin.m_inverseBindMatrices = w.addFloats(ibms, EType::Mat4, ETarget::None);
    TNode arm;
    arm.m_sName = "arm";
    arm.m_mesh = w.addMesh("arm", {p});
    arm.m_skin = w.addSkin(skin);
    // glTF places a skinned mesh by its joints and ignores the transform of its own node, so the
    // arm belongs around x = 0; a reader that applies this offset puts it at x = 10.
    arm.m_t = {10, 0, 0};
    const int nArm = w.addNode(arm);
    w.setDefaultScene(w.addScene("s", {nLower, nArm}));
    TAnimation a;
    a.m_sName = "bend";
    // Rotation keys are x, y, z, w: from the identity to 90 degrees about z. At time 1 the top
    // corner (0.1, 1) has swung about the origin to (-1, 0.1).
    a.m_samplers.push_back(w.addKeys({0, 1}, {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f}, EType::Vec4));
    a.m_channels.push_back(TAnimChannel{0, nUpper, EAnimPath::Rotation});
    w.addAnimation(a);
    return w;
}

namespace {

// The file of one morphed primitive under node n, animated by "rise".
CGltfWriter risingFile(CGltfWriter& w, TPrimitive p, TNode n)
{
    p.m_material = redMaterial(w);
    TMesh mesh;
    mesh.m_sName = n.m_sName;
    mesh.m_prims = {p};
    mesh.m_weights = {0.0f};
    n.m_mesh = w.addMesh(mesh);
    const int node = w.addNode(n);
    w.setDefaultScene(w.addScene("s", {node}));
    TAnimation a;
    a.m_sName = "rise";
    a.m_samplers.push_back(w.addKeys({0, 1}, {0, 1}, EType::Scalar));
    a.m_channels.push_back(TAnimChannel{0, node, EAnimPath::Weights});
    w.addAnimation(a);
    return w;
}

} // namespace

CGltfWriter risingSquareFile()
{
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0}, EType::Vec3);
    p.m_indices = w.addIndices({0, 1, 2, 0, 2, 3}, EComp::U8);
    // Each offset is +1 in y, so weight 1 lifts the square from y = -0.5 .. 0.5 to 0.5 .. 1.5, and
    // weight 0.5 to 0 .. 1.
    p.m_targets.push_back({{"POSITION", w.addFloats({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}, EType::Vec3)}});
    TNode n;
    n.m_sName = "square";
    return risingFile(w, p, n);
}

CGltfWriter risingGridFile(int cells)
{
    CGltfWriter w;
    const TShape g = gridShape(1.0f, 1.0f, cells, cells);
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats(g.m_pos, EType::Vec3);
    p.m_attributes["NORMAL"] = w.addFloats(g.m_norm, EType::Vec3);
    // 32-bit indices, so that cells may be large enough to give more than 65536 vertices.
    p.m_indices = w.addIndices(g.m_idx, EComp::U32);
    // The quarter turn about x takes the mesh's -z to the world's +y.
    vector<float> d;
    // A morph target needs one offset per base vertex. The normals get none, since an equal shift
    // of the whole grid leaves them as they are.
    for (size_t v = 0; v < g.vertCount(); v++)
        d.insert(d.end(), {0, 0, -1});
    p.m_targets.push_back({{"POSITION", w.addFloats(d, EType::Vec3)}});
    TNode n;
    n.m_sName = "grid";
    n.m_r = {0.70710678f, 0, 0, 0.70710678f};
    return risingFile(w, p, n);
}

} // namespace votest
