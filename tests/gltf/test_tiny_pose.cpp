// The reference pose (TinyGltfPose.h) on written files whose posed
// positions are worked out by hand: node channels of each interpolation,
// morph weights and their defaults, a two-bone skinned arm in every joint
// and weight encoding, and the faults it reports.
#include "GltfTestFiles.h"
#include "TinyGltfCheck.h"
#include "TinyGltfPose.h"
#include "TinyGltfWorld.h"
#include "VoGltfWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace voasset;
using votest::expectCorners;
using votest::TPos3;
using std::string;
using std::vector;

namespace {

const double K_pi = 3.14159265358979323846;

double cosDeg(double deg) { return std::cos(deg * K_pi / 180); }
double sinDeg(double deg) { return std::sin(deg * K_pi / 180); }

// A turn of deg degrees about +z: (x, y, z, w).
vector<float> zTurn(double deg) { return {0, 0, (float)sinDeg(deg / 2), (float)cosDeg(deg / 2)}; }

vector<float> concat(std::initializer_list<vector<float>> parts)
{
    vector<float> v;
    for (const vector<float>& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

tinygltf::Model loadWritten(const CGltfWriter& w, const string& sName)
{
    tinygltf::Model model;
    string sErr;
    EXPECT_TRUE(votest::loadTinyGltf(votest::writeGltfTestFile(sName, w.toGlb()), model, sErr)) << sErr;
    return model;
}

// The triangle (0,0,0) (1,0,0) (0,1,0) on node 0, child of node 1 whose
// matrix moves it by (0,0,10). Animation 0: path of node 0 by the keys,
// and the translation of node 1 from (0,0,0) to (5,5,5), which its matrix
// overrides.
CGltfWriter animatedTriangle(EAnimPath path, EInterpolation interp, const vector<float>& times,
                             const vector<float>& values)
{
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    TNode tri, holder;
    tri.m_mesh = w.addMesh("Tri", {p});
    holder.m_hasMatrix = true;
    holder.m_matrix[14] = 10;
    holder.m_children = {w.addNode(tri)};
    w.setDefaultScene(w.addScene("", {w.addNode(holder)}));
    TAnimation a;
    a.m_samplers = {w.addKeys(times, values, path == EAnimPath::Rotation ? EType::Vec4 : EType::Vec3, interp),
                    w.addKeys({0, 1}, {0, 0, 0, 5, 5, 5}, EType::Vec3)};
    a.m_channels = {{0, 0, path}, {1, 1, EAnimPath::Translation}};
    w.addAnimation(a);
    return w;
}

// Node 0 draws a triangle (0,0,0) (1,0,0) (0,1,0) scaled by 2, with two
// morph targets: (0,0,2) on the first corner, (0,3,0) on the second.
// Animation 0 sets both weights by keys at 0 and 1.
CGltfWriter morphedTriangle(const vector<float>& meshWeights, const vector<float>& nodeWeights,
                            EInterpolation interp, const vector<float>& keyWeights)
{
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats({0, 0, 0, 1, 0, 0, 0, 1, 0}, EType::Vec3);
    p.m_targets = {{{"POSITION", w.addFloats({0, 0, 2, 0, 0, 0, 0, 0, 0}, EType::Vec3)}},
                   {{"POSITION", w.addFloats({0, 0, 0, 0, 3, 0, 0, 0, 0}, EType::Vec3)},
                    {"NORMAL", w.addFloats({0, 0, 0, 0, 0, 1, 0, 0, 0}, EType::Vec3)}}};
    TMesh m;
    m.m_prims = {p};
    m.m_weights = meshWeights;
    TNode n;
    n.m_mesh = w.addMesh(m);
    n.m_s = {{2, 2, 2}};
    n.m_weights = nodeWeights;
    w.setDefaultScene(w.addScene("", {w.addNode(n)}));
    TAnimation a;
    a.m_samplers = {w.addKeys({0, 1}, keyWeights, EType::Scalar, interp)};
    a.m_channels = {{0, 0, EAnimPath::Weights}};
    w.addAnimation(a);
    return w;
}

// How a file stores JOINTS_0 and WEIGHTS_0.
struct TSkinCoding {
    const char* m_sName;
    EComp m_joints, m_weights;
};

// A two-bone arm along +x. Node 0, the shoulder, at the origin, turned by
// shoulderDeg about +z; node 1, the elbow, its child at (1,0,0). Node 2
// draws three triangles skinned to them (inverse bind matrices of the
// unturned arm): one on the shoulder, one on the elbow, one with corners
// (2,0,0) 0.4 on the elbow and 0.6 on the shoulder, (1,0,0) on the shoulder,
// (1,0.5,0) on the elbow. Node 2 has a transform of its own, under node 3
// with another: neither may move it. Animation 0 turns the elbow from 0 to
// 90 degrees about +z over one second.
CGltfWriter skinnedArm(const TSkinCoding& coding, double shoulderDeg, bool hasInverseBind = true)
{
    CGltfWriter w;
    TPrimitive p;
    p.m_attributes["POSITION"] = w.addFloats(
        {0, 0, 0, 1, 0, 0, 0, 0.5f, 0, 1.5f, 0, 0, 2, 0, 0, 1.5f, 0.5f, 0, 2, 0, 0, 1, 0, 0, 1, 0.5f, 0}, EType::Vec3);
    const vector<float> joints = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                  1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    const vector<float> weights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,    1, 0, 0, 0,
                                   1, 0, 0, 0, 0.4f, 0.6f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    p.m_attributes["JOINTS_0"] = w.addQuantized(joints, EType::Vec4, coding.m_joints, false);
    p.m_attributes["WEIGHTS_0"] = coding.m_weights == EComp::F32
                                      ? w.addFloats(weights, EType::Vec4)
                                      : w.addQuantized(weights, EType::Vec4, coding.m_weights, true);
    TNode shoulder, elbow, skinned, parent;
    const vector<float> turn = zTurn(shoulderDeg);
    std::copy(turn.begin(), turn.end(), shoulder.m_r.begin());
    elbow.m_t = {{1, 0, 0}};
    skinned.m_mesh = w.addMesh("Arm", {p});
    skinned.m_skin = 0;
    skinned.m_t = {{5, 5, 5}};
    skinned.m_r = {{1, 0, 0, 0}};
    parent.m_t = {{0, 0, 7}};
    shoulder.m_children = {1};
    parent.m_children = {2};
    for (const TNode& n : {shoulder, elbow, skinned, parent})
        w.addNode(n);
    w.setDefaultScene(w.addScene("", {0, 3}));
    TSkin skin;
    skin.m_joints = {0, 1};
    // Columns: the shoulder's identity, the elbow's move by (-1,0,0).
    const vector<float> inverseBind = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,
                                       1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1};
    if (hasInverseBind)
        skin.m_inverseBindMatrices = w.addFloats(inverseBind, EType::Mat4, ETarget::None);
    w.addSkin(skin);
    TAnimation a;
    a.m_samplers = {w.addKeys({0, 1}, concat({zTurn(0), zTurn(90)}), EType::Vec4)};
    a.m_channels = {{0, 1, EAnimPath::Rotation}};
    w.addAnimation(a);
    return w;
}

const TSkinCoding K_floatCoding = {"16-bit joints, float weights", EComp::U16, EComp::F32};

} // namespace

TEST(TinyGltfPose, NodeChannelsOfEachInterpolation)
{
    // Key values: translation (0,0,0) (2,0,0) (2,4,0) at 0, 1, 3; turns
    // about +z of the corners (1,0,0) -> (cos a, sin a, 0) and
    // (0,1,0) -> (-sin a, cos a, 0); all moved by (0,0,10) by the parent.
    const vector<float> times3 = {0, 1, 3}, moves = {0, 0, 0, 2, 0, 0, 2, 4, 0};
    auto moved = [](double x, double y) { return vector<TPos3>{{x, y, 10}, {x + 1, y, 10}, {x, y + 1, 10}}; };
    auto turned = [](double a) {
        return vector<TPos3>{{0, 0, 10}, {cosDeg(a), sinDeg(a), 10}, {-sinDeg(a), cosDeg(a), 10}};
    };
    // CUBICSPLINE (a, v, b) per key over 0..2 (td = 2). Zero tangents, v 0 then
    // 4: at u = 1/4, 4 * (-2u^3 + 3u^2) = 0.625. Tangents b0 = 1, a1 = 3:
    // at u = 1/2, 0.5 * 0 + 2 * 0.125 * 1 + 0.5 * 4 + 2 * -0.125 * 3 = 1.5.
    const vector<float> flatCubic = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0};
    const vector<float> bentCubic = {0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0, 0, 0, 0};
    // Turns 0 -> 90 with zero tangents: at u = 1/2 the blend of the two
    // quaternions, which only normalised is the turn of 45 degrees.
    const vector<float> zero4(4, 0.0f);
    const vector<float> cubicTurn = concat({zero4, zTurn(0), zero4, zero4, zTurn(90), zero4});
    struct TCase {
        const char* m_sName;
        EAnimPath m_path;
        EInterpolation m_interp;
        vector<float> m_times, m_values;
        double m_t;
        vector<TPos3> m_want;
    };
    const TCase cases[] = {
        {"linear half way", EAnimPath::Translation, EInterpolation::Linear, times3, moves, 0.5, moved(1, 0)},
        {"linear second interval", EAnimPath::Translation, EInterpolation::Linear, times3, moves, 2, moved(2, 2)},
        {"before the start", EAnimPath::Translation, EInterpolation::Linear, times3, moves, -1, moved(0, 0)},
        {"past the end", EAnimPath::Translation, EInterpolation::Linear, times3, moves, 10, moved(2, 4)},
        {"step holds", EAnimPath::Translation, EInterpolation::Step, times3, moves, 0.99, moved(0, 0)},
        {"step at a key", EAnimPath::Translation, EInterpolation::Step, times3, moves, 1, moved(2, 0)},
        {"step later", EAnimPath::Translation, EInterpolation::Step, times3, moves, 2.5, moved(2, 0)},
        {"cubic, flat tangents", EAnimPath::Translation, EInterpolation::CubicSpline, {0, 2}, flatCubic, 0.5,
         moved(0.625, 0)},
        {"cubic, tangents", EAnimPath::Translation, EInterpolation::CubicSpline, {0, 2}, bentCubic, 1, moved(1.5, 0)},
        {"cubic, past the end", EAnimPath::Translation, EInterpolation::CubicSpline, {0, 2}, bentCubic, 3,
         moved(4, 0)},
        {"slerp, not a blend", EAnimPath::Rotation, EInterpolation::Linear, {0, 1},
         concat({zTurn(0), zTurn(90)}), 0.25, turned(22.5)},
        {"slerp the short way", EAnimPath::Rotation, EInterpolation::Linear, {0, 1},
         concat({zTurn(170), zTurn(-170)}), 0.5, turned(180)},
        {"slerp the short way, a quarter", EAnimPath::Rotation, EInterpolation::Linear, {0, 1},
         concat({zTurn(170), zTurn(-170)}), 0.25, turned(175)},
        {"step turn", EAnimPath::Rotation, EInterpolation::Step, {0, 1}, concat({zTurn(30), zTurn(90)}), 0.5,
         turned(30)},
        {"cubic turn normalised", EAnimPath::Rotation, EInterpolation::CubicSpline, {0, 1}, cubicTurn, 0.5,
         turned(45)},
        {"scale", EAnimPath::Scale, EInterpolation::Linear, {0, 1}, {1, 1, 1, 3, 5, 1}, 0.5,
         {{0, 0, 10}, {2, 0, 10}, {0, 3, 10}}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const TCase& c = cases[i];
        SCOPED_TRACE(c.m_sName);
        const CGltfWriter w = animatedTriangle(c.m_path, c.m_interp, c.m_times, c.m_values);
        const votest::TWorldScene s =
            votest::tinyGltfPose(votest::writeGltfTestFile("gltf_tiny_pose_trs.glb", w.toGlb()), 0, c.m_t);
        ASSERT_TRUE(s.m_isOK) << s.m_sErr;
        ASSERT_EQ(s.m_prims.size(), 1u);
        expectCorners(s.m_prims[0].m_corners, c.m_want);
    }
}

TEST(TinyGltfPose, WithoutAnimationThePoseIsTheWorld)
{
    const CGltfWriter w = animatedTriangle(EAnimPath::Translation, EInterpolation::Linear, {0, 1}, {3, 0, 0, 4, 0, 0});
    const string sPath = votest::writeGltfTestFile("gltf_tiny_pose_rest.glb", w.toGlb());
    const votest::TWorldScene world = votest::tinyGltfWorld(sPath), rest = votest::tinyGltfPose(sPath, -1, 0.5);
    ASSERT_TRUE(rest.m_isOK) << rest.m_sErr;
    ASSERT_EQ(rest.m_prims.size(), 1u);
    expectCorners(rest.m_prims[0].m_corners, {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}});
    expectCorners(world.allCorners(), rest.allCorners());
}

TEST(TinyGltfPose, MorphWeightsFromChannelNodeOrMesh)
{
    // World corners with weights (w0, w1): (0, 0, 4 w0), (2, 6 w1, 0), (0, 2, 0).
    auto morphed = [](double w0, double w1) { return vector<TPos3>{{0, 0, 4 * w0}, {2, 6 * w1, 0}, {0, 2, 0}}; };
    const vector<float> keys = {0, 0, 1, 0.5f};
    struct TCase {
        const char* m_sName;
        vector<float> m_meshWeights, m_nodeWeights;
        EInterpolation m_interp;
        int m_anim;
        vector<TPos3> m_want;
    };
    const TCase cases[] = {
        {"no weights", {}, {}, EInterpolation::Linear, -1, morphed(0, 0)},
        {"mesh weights", {0.5f, 0}, {}, EInterpolation::Linear, -1, morphed(0.5, 0)},
        {"node weights first", {0.5f, 0}, {0.25f, 1}, EInterpolation::Linear, -1, morphed(0.25, 1)},
        {"too few weights", {}, {0.75f}, EInterpolation::Linear, -1, morphed(0.75, 0)},
        {"animated half way", {0.5f, 0}, {0.25f, 1}, EInterpolation::Linear, 0, morphed(0.5, 0.25)},
        {"animated zeros win", {0.5f, 0}, {0.25f, 1}, EInterpolation::Step, 0, morphed(0, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sName);
        const CGltfWriter w = morphedTriangle(c.m_meshWeights, c.m_nodeWeights, c.m_interp, keys);
        const tinygltf::Model model = loadWritten(w, "gltf_tiny_pose_morph.glb");
        const votest::TWorldScene s = votest::tinyGltfPose(model, c.m_anim, 0.5);
        ASSERT_TRUE(s.m_isOK) << s.m_sErr;
        ASSERT_EQ(s.m_prims.size(), 1u);
        expectCorners(s.m_prims[0].m_corners, c.m_want);
    }
}

TEST(TinyGltfPose, SkinnedArmInEveryEncoding)
{
    // The unturned arm's corners. The elbow turned 90 degrees moves its
    // vertices (x, y) -> (1 - y, x - 1); the shoulder turned 90 degrees all
    // of them (x, y) -> (-y, x). The blended corner (2,0,0): 0.6 (2,0,0) +
    // 0.4 (1,1,0).
    const vector<TPos3> rest = {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {1.5, 0, 0}, {2, 0, 0},
                                {1.5, 0.5, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0.5, 0}};
    const vector<TPos3> elbow90 = {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {1, 1, 0},
                                   {0.5, 0.5, 0}, {1.6, 0.4, 0}, {1, 0, 0}, {0.5, 0, 0}};
    const vector<TPos3> shoulder90 = {{0, 0, 0}, {0, 1, 0}, {-0.5, 0, 0}, {0, 1.5, 0}, {0, 2, 0},
                                      {-0.5, 1.5, 0}, {0, 2, 0}, {0, 1, 0}, {-0.5, 1, 0}};
    struct TPoseCase {
        const char* m_sName;
        double m_shoulderDeg;
        int m_anim;
        double m_t;
        const vector<TPos3>* m_pWant;
    };
    const TPoseCase poses[] = {
        {"rest, no animation", 0, -1, 0, &rest},
        {"animation start", 0, 0, 0, &rest},
        {"elbow turned", 0, 0, 1, &elbow90},
        {"elbow turned, past the end", 0, 0, 5, &elbow90},
        {"shoulder turned", 90, 0, 0, &shoulder90},
    };
    const TSkinCoding codings[] = {{"8-bit joints, normalized byte weights", EComp::U8, EComp::U8},
                                   {"16-bit joints, normalized short weights", EComp::U16, EComp::U16},
                                   {"8-bit joints, float weights", EComp::U8, EComp::F32},
                                   K_floatCoding};
    for (const TSkinCoding& coding : codings) {
        SCOPED_TRACE(coding.m_sName);
        for (const TPoseCase& p : poses) {
            SCOPED_TRACE(p.m_sName);
            const tinygltf::Model model = loadWritten(skinnedArm(coding, p.m_shoulderDeg), "gltf_tiny_pose_arm.glb");
            const votest::TWorldScene s = votest::tinyGltfPose(model, p.m_anim, p.m_t);
            ASSERT_TRUE(s.m_isOK) << s.m_sErr;
            ASSERT_EQ(s.m_prims.size(), 1u);
            EXPECT_EQ(s.m_prims[0].m_node, 2);
            expectCorners(s.m_prims[0].m_corners, *p.m_pWant);
        }
    }
}

TEST(TinyGltfPose, SkinWeightsScaledAndInverseBindOptional)
{
    // Weights summing to 0.5 count as twice as much: the blended corner as
    // with 0.6 and 0.4.
    CGltfWriter half = skinnedArm(K_floatCoding, 0);
    const vector<float> halfWeights = {0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0,
                                       0.5f, 0, 0, 0, 0.2f, 0.3f, 0, 0, 0.5f, 0, 0, 0, 0.5f, 0, 0, 0};
    const int halfAcc = half.addFloats(halfWeights, EType::Vec4);
    half.json()["meshes"].at(0)["primitives"].at(0)["attributes"]["WEIGHTS_0"] = halfAcc;
    votest::TWorldScene s = votest::tinyGltfPose(loadWritten(half, "gltf_tiny_pose_half.glb"), 0, 1);
    ASSERT_TRUE(s.m_isOK) << s.m_sErr;
    ASSERT_EQ(s.m_prims.size(), 1u);
    expectCorners(s.m_prims[0].m_corners, {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {1, 0.5, 0}, {1, 1, 0}, {0.5, 0.5, 0},
                                           {1.6, 0.4, 0}, {1, 0, 0}, {0.5, 0, 0}});

    // Without inverse bind matrices the joints' world transforms alone: the
    // elbow's vertices moved by (1,0,0) at rest.
    s = votest::tinyGltfPose(loadWritten(skinnedArm(K_floatCoding, 0, false), "gltf_tiny_pose_nobind.glb"), -1, 0);
    ASSERT_TRUE(s.m_isOK) << s.m_sErr;
    ASSERT_EQ(s.m_prims.size(), 1u);
    expectCorners(s.m_prims[0].m_corners, {{0, 0, 0}, {1, 0, 0}, {0, 0.5, 0}, {2.5, 0, 0}, {3, 0, 0}, {2.5, 0.5, 0},
                                           {2.4, 0, 0}, {1, 0, 0}, {2, 0.5, 0}});
}

TEST(TinyGltfPose, ReportsWhatItCannotPose)
{
    using TEdit = std::function<void(CJson&)>;
    struct TCase {
        const char* m_sName;
        TEdit m_edit;
        int m_anim;
        const char* m_sErr;
    };
    auto samplerOf = [](CJson& doc) -> CJson& { return doc["animations"].at(0)["samplers"].at(0); };
    auto primOf = [](CJson& doc) -> CJson& { return doc["meshes"].at(0)["primitives"].at(0); };
    const TCase cases[] = {
        {"animation out of range", [](CJson&) {}, 1, "animation out of range"},
        {"negative animation", [](CJson&) {}, -2, "animation out of range"},
        {"unknown interpolation", [&](CJson& d) { samplerOf(d)["interpolation"] = "SMOOTH"; }, 0,
         "unknown interpolation"},
        {"output of another size", [&](CJson& d) { samplerOf(d)["output"] = samplerOf(d)["input"]; }, 0,
         "sampler output does not match its keys"},
        {"weights of a node without targets",
         [](CJson& d) { d["animations"].at(0)["channels"].at(0)["target"]["path"] = "weights"; }, 0,
         "weights channel on a node without morph targets"},
        {"no WEIGHTS_0", [&](CJson& d) { primOf(d)["attributes"].erase("WEIGHTS_0"); }, -1,
         "skinned primitive without JOINTS_0 or WEIGHTS_0"},
        {"normalized joints",
         [&](CJson& d) {
             const size_t joints = (size_t)primOf(d)["attributes"]["JOINTS_0"].number();
             d["accessors"].at(joints)["normalized"] = true;
         },
         -1,
         "JOINTS_0 or WEIGHTS_0 of a wrong type"},
        {"joint past the skin", [](CJson& d) { d["skins"].at(0)["joints"] = CJson::raw("[0]"); }, -1,
         "joint index past the skin's joints"},
        {"joint outside the scene", [](CJson& d) { d["scenes"].at(0)["nodes"] = CJson::raw("[3]"); }, -1,
         "joint out of range or outside the scene"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_sName);
        CGltfWriter w = skinnedArm(K_floatCoding, 0);
        c.m_edit(w.json());
        const votest::TWorldScene s = votest::tinyGltfPose(loadWritten(w, "gltf_tiny_pose_bad.glb"), c.m_anim, 0.5);
        EXPECT_FALSE(s.m_isOK);
        EXPECT_EQ(s.m_sErr, c.m_sErr);
    }
}
