// The generated surfaces of the glTF test files: vertex and triangle
// counts, triangles facing the way their normals do, areas close to the
// true surfaces', coordinates on the 1/4096 grid.
#include "VoMeshShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace voasset;

namespace {

const double K_pi = 3.14159265358979323846;

struct TCase {
    std::string m_sName;
    TShape m_shape;
    size_t m_verts, m_tris;
    double m_area, m_areaTol; // true area, relative tolerance
};

double onGrid(float v) { return std::fabs(v * 4096.0 - std::round(v * 4096.0)); }

void checkShape(const TCase& c)
{
    SCOPED_TRACE(c.m_sName);
    const TShape& s = c.m_shape;
    ASSERT_EQ(s.vertCount(), c.m_verts);
    ASSERT_EQ(s.triCount(), c.m_tris);
    ASSERT_EQ(s.m_norm.size(), s.m_pos.size());
    ASSERT_EQ(s.m_uv.size(), s.vertCount() * 2);
    ASSERT_EQ(s.m_idx.size() % 3, 0u);
    for (size_t i = 0; i < s.vertCount(); i++) {
        const float* n = &s.m_norm[3 * i];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-3) << "vertex " << i;
        for (size_t k = 0; k < 3; k++)
            EXPECT_EQ(onGrid(s.m_pos[3 * i + k]) + onGrid(n[k]), 0.0) << "vertex " << i;
        for (size_t k = 0; k < 2; k++)
            EXPECT_TRUE(s.m_uv[2 * i + k] >= 0 && s.m_uv[2 * i + k] <= 1) << "vertex " << i;
    }
    double area = 0;
    for (size_t t = 0; t < s.triCount(); t++) {
        const uint32_t* ix = &s.m_idx[3 * t];
        ASSERT_TRUE(ix[0] < s.vertCount() && ix[1] < s.vertCount() && ix[2] < s.vertCount()) << "triangle " << t;
        const float* p0 = &s.m_pos[3 * ix[0]];
        const float* p1 = &s.m_pos[3 * ix[1]];
        const float* p2 = &s.m_pos[3 * ix[2]];
        const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        const double cr[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double len = std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]);
        EXPECT_GT(len, 1e-9) << "triangle " << t << " is degenerate";
        area += len / 2;
        // Counter-clockwise seen from where the vertex normals point.
        double facing = 0;
        for (size_t k = 0; k < 3; k++)
            for (size_t a = 0; a < 3; a++)
                facing += cr[a] * s.m_norm[3 * ix[k] + a];
        EXPECT_GT(facing, 0) << "triangle " << t;
    }
    EXPECT_NEAR(area, c.m_area, c.m_area * c.m_areaTol);
}

} // namespace

TEST(MeshShapes, CountsFacingAreasAndGrid)
{
    const TCase cases[] = {
        {"cube", cubeShape(0.5f), 24, 12, 6.0, 1e-9},
        {"grid", gridShape(4, 6, 4, 3), 20, 24, 24.0, 1e-9},
        // Inscribed polygons fall short of the true area by about (pi / n)^2 / 3.
        {"sphere", sphereShape(1.5f, 32, 16), 33 * 17, 2 * 32 * 15, 4 * K_pi * 1.5 * 1.5, 0.02},
        {"torus", torusShape(2, 0.5f, 48, 24), 49 * 25, 2 * 48 * 24, 4 * K_pi * K_pi * 2 * 0.5, 0.01},
    };
    for (const TCase& c : cases)
        checkShape(c);
    // The cube's sides: four vertices each with the side's normal, the whole
    // picture on each.
    const TShape cube = cubeShape(1);
    for (size_t side = 0; side < 6; side++) {
        double uvSum = 0;
        for (size_t v = side * 4; v < side * 4 + 4; v++) {
            for (size_t k = 0; k < 3; k++)
                EXPECT_EQ(cube.m_norm[3 * v + k], cube.m_norm[3 * side * 4 + k]);
            uvSum += cube.m_uv[2 * v] + cube.m_uv[2 * v + 1];
        }
        EXPECT_EQ(uvSum, 4.0) << "side " << side;
    }
}
