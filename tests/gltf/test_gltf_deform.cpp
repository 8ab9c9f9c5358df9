// Moving a primitive's vertices on the CPU: morph displacements of
// positions and normals, skinning by blended joint matrices, normals kept
// unit, flat normals worked out again from the moved triangles.
#include "Vo3d/gltf/VoGltfDeform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <vector>

using namespace Vo3d;
using namespace Vo3d::gltf;

namespace {

// One triangle in the plane z = 0; normals +z at each vertex unless flat.
TMeshData triangle(bool hasNormals)
{
    TMeshData m;
    m.m_verts.add(TVec3(0, 0, 0));
    m.m_verts.add(TVec3(1, 0, 0));
    m.m_verts.add(TVec3(0, 1, 0));
    TMeshData::TFaceIdx f;
    for (size_t k = 0; k < 3; k++)
        f.m_verts[k] = TMeshData::TFaceIdx::TVertIdx(k, k, hasNormals ? k : 0);
    if (hasNormals)
        for (int k = 0; k < 3; k++)
            m.m_normals.add(TVec3(0, 0, 1));
    else
        m.m_normals.add(TVec3(0, 0, 1));
    m.m_faces.add(f);
    return m;
}

void expectVec(const TVec3& got, const TVec3& want)
{
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(got[k], want[k], 1e-5f) << "axis " << k;
}

} // namespace

TEST(GltfDeform, MorphMovesPositionsAndNormalsByTheirWeights)
{
    TDeformRead d;
    d.m_dPos = {{TVec3(0, 0, 2), TVec3(0, 0, 0), TVec3(0, 0, 0)}};
    d.m_dNorm = {{TVec3(2, 0, -1), TVec3(0, 0, 0), TVec3(0, 0, 0)}};
    CDeformer def(makeDeformSource(triangle(true), std::move(d)));
    def.run({0.5f}, {});
    expectVec(def.pos()[0], TVec3(0, 0, 1));
    expectVec(def.pos()[1], TVec3(1, 0, 0));
    // (0, 0, 1) + 0.5 (2, 0, -1) = (1, 0, 0.5), made unit.
    expectVec(def.norm()[0], glm::normalize(TVec3(1, 0, 0.5f)));
    // Weight 0 again: back at rest, nothing left over from the last run.
    def.run({0.0f}, {});
    expectVec(def.pos()[0], TVec3(0, 0, 0));
    expectVec(def.norm()[0], TVec3(0, 0, 1));
}

TEST(GltfDeform, SkinBlendsJointMatricesForPositionsAndNormals)
{
    TDeformRead d;
    // Vertex 0 all joint 0, vertex 1 half and half, vertex 2 all joint 1.
    d.m_joints = {0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    d.m_weights = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0};
    CDeformer def(makeDeformSource(triangle(true), std::move(d)));
    const TMat4 J0 = glm::translate(TMat4(1.0f), TVec3(0, 0, 4));
    const TMat4 J1 = glm::rotate(TMat4(1.0f), glm::radians(90.0f), TVec3(1, 0, 0));
    def.run({}, {J0, J1});
    expectVec(def.pos()[0], TVec3(0, 0, 4));
    expectVec(def.pos()[1], 0.5f * TVec3(J0 * TVec4(1, 0, 0, 1)) + 0.5f * TVec3(J1 * TVec4(1, 0, 0, 1)));
    expectVec(def.pos()[2], TVec3(0, 0, 1)); // (0, 1, 0) turned about x
    expectVec(def.norm()[0], TVec3(0, 0, 1));
    expectVec(def.norm()[2], TVec3(0, -1, 0));
    expectVec(def.norm()[1], glm::normalize(TVec3(0, -0.5f, 0.5f)));
}

TEST(GltfDeform, FlatNormalsFollowTheMovedTriangle)
{
    TDeformRead d;
    d.m_dPos = {{TVec3(0, 0, 0), TVec3(0, 0, 0), TVec3(0, -1, 1)}};
    CDeformer def(makeDeformSource(triangle(false), std::move(d)));
    ASSERT_EQ(def.rest().m_pos.size(), 3u); // a vertex per corner
    def.run({1.0f}, {});
    // Corner 2 moved to (0, 0, 1): the triangle now stands in the plane y = 0.
    for (int c = 0; c < 3; c++)
        expectVec(def.norm()[(size_t)c], TVec3(0, -1, 0));
}
