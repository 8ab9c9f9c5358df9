// The standard mesh adapter: CPU packing, buffers on the device, drawing.
#include "GLRecorder.h"
#include "RenderTestUtil.h"

#include <algorithm>

namespace {

using namespace Vo3d;
using votest::GLRecording;
using V = TMeshData::TFaceIdx::TVertIdx;
using Packed = CMeshAdpStd::TPacked;

// Builds a face from three corners. Each corner carries its own position, texture and normal
// index, in that order, so one corner can combine elements stored at different places.
TMeshData::TFaceIdx face(V a, V b, V c)
{
    TMeshData::TFaceIdx f;
    f.m_verts[0] = a;
    f.m_verts[1] = b;
    f.m_verts[2] = c;
    return f;
}

// n triangles, all with the same three corners.
TMeshData manyTriangles(size_t n)
{
    TMeshData m;
    m.addVert(TVec3(1, 2, 3));
    // The record has one position but no texture coordinates or normals, so index 0 of those two
    // parts already lies past the end and packs as zeros. The size test relies on this when it
    // expects {1, 2, 3, 0, 0, 0, 0, 0} for the last vertex.
    m.m_faces.getAry().assign(n, face(V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)));
    return m;
}

// Flattens packed vertex i to eight floats: position, texture, normal. This is also the order of
// the attribute offsets 0, 12 and 20 that the draw test checks. The index is not checked here, so
// i must be below m_vertNum.
std::vector<float> rec(const Packed& p, size_t i)
{
    const CMeshAdpStd::TVertTN& v = p.m_pVerts[i];
    return {v.vx, v.vy, v.vz, v.tx, v.ty, v.nx, v.ny, v.nz};
}

//--------------------------------------------------------------------------
// Packing (no GL call)
//--------------------------------------------------------------------------

TEST(MeshPacking, OneTriangle)
{
    TMeshData m;
    m.addVert(TVec3(1, 2, 3));
    m.addVert(TVec3(4, 5, 6));
    m.addVert(TVec3(7, 8, 9));
    m.addTexCo(TVec2(0.5f, 0.25f));
    m.addNorm(TVec3(0, 1, 0));
    // The corners name positions 2, 0 and 1, so the expected records come out as (7,8,9), (1,2,3),
    // (4,5,6): packing follows the corners of the face, not the order of the position array. The
    // indices then simply count 0, 1, 2.
    m.addTrian(face(V(2, 0, 0), V(0, 0, 0), V(1, 0, 0)));
    Packed p;
    ASSERT_TRUE(CMeshAdpStd::packMesh(m, true, p));
    EXPECT_EQ(p.m_vertNum, 3u);
    // A vertex is eight 4-byte floats, so three take 3 x 32 = 96 bytes; three 16-bit indices take
    // 6.
    EXPECT_EQ(p.vertBytes(), 96u);
    EXPECT_EQ(p.idxBytes(), 6u);
    EXPECT_FALSE(p.isIdx32());
    EXPECT_EQ(p.batchNum(), 1u);
    EXPECT_EQ(std::vector<uint16_t>(p.m_pIdx16.get(), p.m_pIdx16.get() + 3), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(rec(p, 0), (std::vector<float>{7, 8, 9, 0.5f, 0.25f, 0, 1, 0}));
    EXPECT_EQ(rec(p, 1), (std::vector<float>{1, 2, 3, 0.5f, 0.25f, 0, 1, 0}));
    EXPECT_EQ(rec(p, 2), (std::vector<float>{4, 5, 6, 0.5f, 0.25f, 0, 1, 0}));
}

// Packing writes one vertex per triangle corner and does not merge equal ones. The two triangles
// of a quad therefore give 6 vertices, not 4, with identical records wherever they share a corner.
TEST(MeshPacking, SharedCornersAreStoredAgain)
{
    const TMeshData m = rtest::makeQuad(0, 0, 1, 1);
    Packed p;
    ASSERT_TRUE(CMeshAdpStd::packMesh(m, true, p));
    EXPECT_EQ(p.m_vertNum, 6u);
    EXPECT_EQ(std::vector<uint16_t>(p.m_pIdx16.get(), p.m_pIdx16.get() + 6),
              (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rec(p, 0), rec(p, 3)); // corner 0 of both triangles
}

// The three parts of a corner are looked up independently. A bad position index zeroes the
// position but leaves the texture coordinate and normal intact, and the other way round; a bad
// index does not make packing fail or drop the corner.
TEST(MeshPacking, MissingPartsAreZero)
{
    TMeshData m;
    m.addVert(TVec3(1, 1, 1));
    m.addTexCo(TVec2(0.5f, 0.5f));
    m.addNorm(TVec3(0, 0, 1));
    // Corner 1: position index past the end; corner 2: texture and normal past the end.
    m.addTrian(face(V(0, 0, 0), V(7, 0, 0), V(0, 3, (size_t)-1)));
    Packed p;
    ASSERT_TRUE(CMeshAdpStd::packMesh(m, true, p));
    EXPECT_EQ(rec(p, 0), (std::vector<float>{1, 1, 1, 0.5f, 0.5f, 0, 0, 1}));
    EXPECT_EQ(rec(p, 1), (std::vector<float>{0, 0, 0, 0.5f, 0.5f, 0, 0, 1}));
    EXPECT_EQ(rec(p, 2), (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 0}));

    TMeshData bare; // positions only
    bare.addVert(TVec3(1, 2, 3));
    bare.addTrian(face(V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)));
    // p still holds the result of the first mesh, so this also checks that packMesh() replaces
    // earlier contents instead of adding to them.
    ASSERT_TRUE(CMeshAdpStd::packMesh(bare, true, p));
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(rec(p, i), (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));
}

// A mesh without faces packs successfully, and the unused position leaves no vertex behind. It
// still counts as one batch, so code that loops over batches meets one with zero indices.
TEST(MeshPacking, NoFaces)
{
    TMeshData m;
    m.addVert(TVec3(1, 1, 1));
    Packed p;
    ASSERT_TRUE(CMeshAdpStd::packMesh(m, true, p));
    EXPECT_EQ(p.m_vertNum, 0u);
    EXPECT_EQ(p.m_idxNum, 0u);
    EXPECT_EQ(p.batchNum(), 1u);
}

// K triangles are the most that 16-bit indices can address with three vertices each: 3 x 21,845 =
// 65,535. Beyond that the packer switches to 32-bit indices if allowed, or else splits. The number
// of batches is rounded up: 3 * K + 5 triangles fill three batches and leave 5 for a fourth, and
// 100,352 / 21,845 is about 4.6, giving 5.
TEST(MeshPacking, IndexWidthAndBatchesBySize)
{
    const size_t K = CMeshAdpStd::K_maxTrian16;
    struct Case {
        size_t trians;
        bool canIdx32;
        bool is32;
        size_t batches;
        size_t idxNum;
    } cases[] = {
        {K, true, false, 1, 3 * K},              // 65,535 vertices: still 16-bit
        {K + 1, true, true, 1, 3 * (K + 1)},     // beyond: 32-bit
        {K + 1, false, false, 2, 3 * K},         // beyond, no 32-bit: split
        {3 * K + 5, false, false, 4, 3 * K},
        {100352, false, false, 5, 3 * K},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trians << " triangles, canIdx32 " << c.canIdx32);
        Packed p;
        ASSERT_TRUE(CMeshAdpStd::packMesh(manyTriangles(c.trians), c.canIdx32, p));
        EXPECT_EQ(p.isIdx32(), c.is32);
        EXPECT_EQ(p.batchNum(), c.batches);
        // When the mesh is split, m_idxNum is the length of one full batch, 3 * K, and not the
        // total. Since indices restart at 0 in each batch, a single list fits them all, while
        // m_vertNum still counts the vertices of the whole mesh.
        EXPECT_EQ(p.m_idxNum, c.idxNum);
        EXPECT_EQ(p.m_vertNum, 3 * c.trians);
        // Indices count up from 0 in every batch.
        if (c.is32)
            EXPECT_EQ(p.m_pIdx32[c.idxNum - 1], c.idxNum - 1);
        else
            EXPECT_EQ(p.m_pIdx16[c.idxNum - 1], c.idxNum - 1);
        EXPECT_EQ(rec(p, p.m_vertNum - 1), (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));
    }
}

//--------------------------------------------------------------------------
// On the device
//--------------------------------------------------------------------------

class MeshGL : public rtest::EngineTest {
protected:
    void TearDown() override
    {
        // The switch is static and would otherwise stay off for later tests once a test has turned
        // it off.
        CMeshAdpStd::setIdx32Allowed(true);
        rtest::EngineTest::TearDown();
    }
    static GLint bufferSize(GLenum target, GLuint buf)
    {
        // Starts at -1 so that a failed query, which leaves n untouched, cannot pass for a real
        // size. The buffer stays bound afterwards, which the engine does not know about; a caller
        // that goes on to draw has to call invalidateGLState() first.
        GLint n = -1;
        glBindBuffer(target, buf);
        glGetBufferParameteriv(target, GL_BUFFER_SIZE, &n);
        return n;
    }
    // A white texture and a material that is red without any light.
    void setUpRed()
    {
        m_white = adp->createTextureAdp(rtest::makeImg(1, 1, VoImg::TPixel(255, 255, 255, 255)));
        m_white->render();
        TMaterial mat;
        mat.m_ems = TColor(1, 0, 0, 1);
        adp->applyMaterial(mat);
        CRenderAdp::TRenderMatrix rm; // identity: object coordinates are clip coordinates
        adp->applyMatrix(rm);
        adp->setLight(TLight(), TVec3(0), TVec3(0, 0, -1), 0, 0); // no lights
        adp->setFog(TFogPara());
        eng->clearScreen(TColor(0, 0, 1, 1));
    }
    // Pixels of the whole surface that are not red.
    size_t nonRedPixels()
    {
        const std::vector<uint8_t> px = readPixels(0, 0, votest::GLEnv::K_width, votest::GLEnv::K_height);
        size_t n = 0;
        // Four bytes per pixel; alpha is not compared.
        for (size_t i = 0; i < px.size(); i += 4)
            n += !(px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 0);
        return n;
    }
    Sp<CRenderAdp::CTexAdp> m_white;
};

// A source record and triangles indexing it, as the full OBJ reader keeps
// its parts: repeated corners, elements the triangles skip, and indices
// past the arrays (those read as zeros).
struct TrisCase {
    TMeshData src;
    std::vector<TMeshTris::TTri> tris;
};

TrisCase trisCase(size_t nTris)
{
    TrisCase c;
    for (int i = 0; i < 5; i++) {
        c.src.addVert(TVec3((float)i, (float)(i * 2), (float)(i * 3)));
        c.src.addTexCo(TVec2((float)i / 8, 1.0f - (float)i / 8));
        c.src.addNorm(TVec3(0, (float)i, 1));
    }
    for (size_t i = 0; i < nTris; i++) {
        // The moduli differ on purpose of coverage: a and d stay within the five stored elements,
        // while b runs to 6 and so sometimes points past them. Triangle 0 has a = 0, b = 1, d = 4;
        // triangle 4 has b = 13 % 7 = 6, which is past the end.
        const uint32_t a = (uint32_t)(i % 5), b = (uint32_t)((i * 3 + 1) % 7), d = (uint32_t)((i + 4) % 5);
        c.tris.push_back({{{a, b, d}, {b, a, 9}, {d, d, a}}});
    }
    return c;
}

std::vector<std::vector<float>> allRecs(const Packed& p)
{
    std::vector<std::vector<float>> v;
    for (size_t i = 0; i < p.m_vertNum; i++)
        v.push_back(rec(p, i));
    return v;
}

// Packing triangles that index a foreign record must give the same vertices, index width and
// batches as first copying them to a compact record with toMeshData() and packing that. The sizes
// cover no triangles, a few, and one more than 16-bit indices can address, with and without 32-bit
// indices.
TEST(MeshPacking, TrianglesIntoAnotherRecordPackAsTheirCompactRecord)
{
    const size_t K = CMeshAdpStd::K_maxTrian16;
    struct Case {
        size_t trians;
        bool canIdx32;
    } cases[] = {{0, true}, {1, true}, {7, true}, {K + 1, true}, {K + 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trians << " triangles, canIdx32 " << c.canIdx32);
        const TrisCase t = trisCase(c.trians);
        const string sName = "part";
        const TMeshTris tris{sName, t.src, t.tris};
        TMeshData compact;
        tris.toMeshData(compact);
        EXPECT_EQ(compact.m_faces.size(), c.trians);
        Packed a, b;
        ASSERT_TRUE(CMeshAdpStd::packMesh(tris, c.canIdx32, a));
        ASSERT_TRUE(CMeshAdpStd::packMesh(compact, c.canIdx32, b));
        EXPECT_EQ(allRecs(a), allRecs(b));
        EXPECT_EQ(a.isIdx32(), b.isIdx32());
        EXPECT_EQ(a.batchNum(), b.batchNum());
        EXPECT_EQ(a.m_idxNum, b.m_idxNum);
        // Triangle 0 has {b, a, 9} = {1, 0, 9} as its second corner: position 1 is (1, 2, 3) and
        // texture coordinate 0 is (0, 1).
        if (c.trians == 1) { // normal index 9 is past the array: zeros
            EXPECT_EQ(rec(a, 1), (std::vector<float>{1, 2, 3, 0, 1, 0, 0, 0}));
        }
    }
}

// An adapter that only records the mesh records it is given.
class CRecordingAdp : public CRenderAdp {
public:
    // Mutable because createMeshAdp() is const but has to note what it was given.
    mutable std::vector<TMeshData> m_meshes;
    void applyMaterial(const TMaterial&) const override {}
    Sp<CMeshAdp> createMeshAdp(const TMeshData& rMshd) const override
    {
        m_meshes.push_back(rMshd);
        return makeSp<CMeshAdp>();
    }
    Sp<CTexAdp> createTextureAdp(const VoImg&) const override { return nullptr; }
    Sp<CTexAdp> createTextureAdp(const string&) const override { return nullptr; }
    void setLight(const TLight&, const TVec3&, const TVec3&, int, int) const override {}
    void setFog(const TFogPara&) const override {}
    void applyMatrix(TRenderMatrix&) override {}
};

// CRecordingAdp does not override createMeshAdpTris(), so the inherited version runs. It has to
// fall back to exactly one createMeshAdp() call with the record that toMeshData() builds, name
// included.
TEST(MeshPacking, AdaptersWithoutTheTrianglesFormGetTheCompactRecord)
{
    const TrisCase t = trisCase(4);
    const string sName = "part";
    const TMeshTris tris{sName, t.src, t.tris};
    CRecordingAdp a;
    ASSERT_NE(a.createMeshAdpTris(tris), nullptr);
    ASSERT_EQ(a.m_meshes.size(), 1u);
    TMeshData want;
    tris.toMeshData(want);
    const TMeshData& got = a.m_meshes[0];
    EXPECT_EQ(got.m_sName, "part");
    EXPECT_EQ(got.m_verts.getAry(), want.m_verts.getAry());
    EXPECT_EQ(got.m_texCords.getAry(), want.m_texCords.getAry());
    EXPECT_EQ(got.m_normals.getAry(), want.m_normals.getAry());
    ASSERT_EQ(got.m_faces.size(), 4u);
    for (size_t i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(got.m_faces.getAry()[i].m_verts[k].m_vi, want.m_faces.getAry()[i].m_verts[k].m_vi);
}

TEST_F(MeshGL, BuffersHoldThePackedBytesAndDrawInOrder)
{
    TMeshData m;
    m.m_sName = "tri";
    m.addVert(TVec3(0, 0, 0));
    m.addTrian(face(V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)));
    GLRecording rec;
    auto mesh = std::dynamic_pointer_cast<CMeshAdpStd>(adp->createMeshAdp(m));
    // Recording ends before the size queries below, whose own glBindBuffer calls would otherwise
    // show up in the expected list.
    rec.stop();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getName(), "tri");
    EXPECT_TRUE(mesh->isValid());
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glGenBuffers", "glBindBuffer", "glBufferData", "glGenBuffers",
                                                     "glBindBuffer", "glBufferData"}));
    // Calls 0 to 2 create, bind and fill the vertex buffer, calls 3 to 5 the index buffer, so the
    // generated names are found in calls 0 and 3.
    const GLuint vbo = rec.calls()[0].objs.at(0);
    const GLuint ibo = rec.calls()[3].objs.at(0);
    EXPECT_EQ(rec.calls()[2].i(1), 96);
    EXPECT_EQ(rec.calls()[2].u(3), (uint32_t)GL_STATIC_DRAW);
    EXPECT_EQ(rec.calls()[5].u(0), (uint32_t)GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(rec.calls()[5].i(1), 6);
    EXPECT_EQ(bufferSize(GL_ARRAY_BUFFER, vbo), 96);
    EXPECT_EQ(bufferSize(GL_ELEMENT_ARRAY_BUFFER, ibo), 6);

    const TShaderData::TAttrLoc& loc = adp->getShaderData().m_attrLoc;
    eng->invalidateGLState(); // the size queries bound buffers; and the whole sequence shows
    GLRecording draw;
    mesh->render();
    draw.stop();
    EXPECT_EQ(draw.names(), (std::vector<std::string>{"glBindBuffer", "glEnableVertexAttribArray", "glVertexAttribPointer",
                                                      "glEnableVertexAttribArray", "glVertexAttribPointer",
                                                      "glEnableVertexAttribArray", "glVertexAttribPointer", "glBindBuffer",
                                                      "glDrawElements"}));
    const auto& c = draw.calls();
    EXPECT_EQ(c[0].u(1), vbo);
    // location, components, type, normalised, stride, offset
    EXPECT_EQ(c[2].i(0), loc.m_vert);
    EXPECT_EQ(c[2].i(1), 3);
    // The stride is the full 32-byte vertex. Three position floats end at byte 12, where the
    // texture coordinate starts; its two floats end at 20, where the normal starts.
    EXPECT_EQ(c[2].i(4), 32);
    EXPECT_EQ(c[2].i(5), 0);
    EXPECT_EQ(c[4].i(0), loc.m_tex);
    EXPECT_EQ(c[4].i(1), 2);
    EXPECT_EQ(c[4].i(5), 12);
    EXPECT_EQ(c[6].i(0), loc.m_norm);
    EXPECT_EQ(c[6].i(1), 3);
    EXPECT_EQ(c[6].i(5), 20);
    EXPECT_EQ(c[7].u(1), ibo);
    EXPECT_EQ(c[8].u(0), (uint32_t)GL_TRIANGLES);
    EXPECT_EQ(c[8].i(1), 3);
    EXPECT_EQ(c[8].u(2), (uint32_t)GL_UNSIGNED_SHORT);

    GLRecording del;
    mesh.reset();
    del.stop();
    EXPECT_EQ(del.names(), (std::vector<std::string>{"glDeleteBuffers", "glDeleteBuffers"}));
    EXPECT_EQ(del.calls()[0].objs, (std::vector<uint32_t>{vbo}));
    EXPECT_EQ(del.calls()[1].objs, (std::vector<uint32_t>{ibo}));
    EXPECT_FALSE(glIsBuffer(vbo));
    EXPECT_FALSE(glIsBuffer(ibo));
}

// The empty batch is still submitted: one glDrawElements call with a count of 0, which draws
// nothing.
TEST_F(MeshGL, EmptyMeshIsValidAndDrawsNothing)
{
    TMeshData m;
    Sp<CRenderAdp::CMeshAdp> mesh = adp->createMeshAdp(m);
    auto meshStd = std::dynamic_pointer_cast<CMeshAdpStd>(mesh);
    ASSERT_NE(meshStd, nullptr);
    EXPECT_TRUE(meshStd->isValid());
    GLRecording rec;
    mesh->render();
    rec.stop();
    ASSERT_EQ(rec.count("glDrawElements"), 1u);
    EXPECT_EQ(rec.calls("glDrawElements")[0].i(1), 0);
}

TEST_F(MeshGL, MeshStopsDrawingOnceItsAdapterIsGone)
{
    Sp<CRenderAdp::CMeshAdp> mesh = adp->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
    {
        // Shows first that the mesh does draw while its adapter lives, so the silence later can
        // only come from the release.
        GLRecording rec;
        mesh->render();
        EXPECT_EQ(rec.count("glDrawElements"), 1u);
    }
    // Both steps are needed to let the adapter go: the fixture's reference is dropped here and the
    // engine is released next. The mesh outlives them and must then issue no GL call at all.
    adp.reset();
    eng->releaseEng();
    GLRecording rec;
    mesh->render();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    rec.stop();
    mesh.reset(); // still deletes its buffers
}

TEST_F(MeshGL, ProgramWithoutAttributesDrawsNothing)
{
    const std::string sDir = rtest::writeShaderDir(outDir(), "shader_noattr", "void main() { gl_Position = vec4(0.0); }\n",
                                                   "precision mediump float;\n"
                                                   "void main() { gl_FragColor = vec4(1.0); }\n");
    votest::LogCapture cap;
    ASSERT_TRUE(eng->initEng(sDir));
    auto a = std::dynamic_pointer_cast<VoRenderAdpStd>(eng->getCurRenderAdp());
    ASSERT_NE(a, nullptr);
    // The program has to link, so that the missing draw is put down to the absent attributes and
    // not to a broken shader.
    ASSERT_TRUE(a->getShader()->isLinked());
    Sp<CRenderAdp::CMeshAdp> mesh = a->createMeshAdp(rtest::makeQuad(-1, -1, 1, 1));
    GLRecording rec;
    mesh->render();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
}

// More than 65,536 vertices: 100,352 triangles covering the whole surface.
// A wrong index width would leave most of the surface blue.
TEST_F(MeshGL, LargeMeshCoversTheSurfaceWith32BitIndices)
{
    ASSERT_TRUE(CMeshAdpStd::hasIdx32Ext());
    // 224 x 224 cells of two triangles make 100,352, and three vertices each make 301,056.
    const TMeshData grid = rtest::makeGrid(224);
    ASSERT_EQ(grid.m_faces.size(), 100352u);
    setUpRed();
    auto mesh = std::dynamic_pointer_cast<CMeshAdpStd>(adp->createMeshAdp(grid));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->isIdx32());
    EXPECT_EQ(mesh->getBatchNum(), 1u);
    EXPECT_EQ(mesh->getVertNum(), 301056u);
    GLRecording rec;
    mesh->render();
    rec.stop();
    ASSERT_EQ(rec.count("glDrawElements"), 1u);
    EXPECT_EQ(rec.calls("glDrawElements")[0].i(1), 301056);
    EXPECT_EQ(rec.calls("glDrawElements")[0].u(2), (uint32_t)GL_UNSIGNED_INT);
    EXPECT_EQ(nonRedPixels(), 0u);
}

TEST_F(MeshGL, LargeMeshCoversTheSurfaceInBatchesWithout32BitIndices)
{
    // Must come before createMeshAdp(), because index width and batches are settled when the mesh
    // is packed. TearDown() turns the switch on again.
    CMeshAdpStd::setIdx32Allowed(false);
    const TMeshData grid = rtest::makeGrid(224);
    setUpRed();
    GLRecording make;
    auto mesh = std::dynamic_pointer_cast<CMeshAdpStd>(adp->createMeshAdp(grid));
    make.stop();
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->isIdx32());
    EXPECT_EQ(mesh->getBatchNum(), 5u);
    // Each of the five batches has a vertex buffer and an index buffer.
    EXPECT_EQ(make.count("glGenBuffers"), 10u);
    GLRecording rec;
    mesh->render();
    rec.stop();
    const auto draws = rec.calls("glDrawElements");
    ASSERT_EQ(draws.size(), 5u);
    int64_t total = 0;
    for (const auto& d : draws) {
        EXPECT_EQ(d.u(2), (uint32_t)GL_UNSIGNED_SHORT);
        // Four full batches of 65,535 indices leave 38,916 for the last; the sum below shows that
        // no triangle is lost or drawn twice.
        EXPECT_LE(d.i(1), 65535);
        total += d.i(1);
    }
    EXPECT_EQ(total, 301056);
    EXPECT_EQ(nonRedPixels(), 0u);

    GLRecording del;
    mesh.reset();
    del.stop();
    // The creation log alone must show ten live buffers; with the deletions appended in order,
    // none may remain.
    EXPECT_EQ(votest::undeletedObjects(make.calls()).size(), 10u);
    std::vector<votest::GLCall> all = make.calls();
    all.insert(all.end(), del.calls().begin(), del.calls().end());
    EXPECT_TRUE(votest::undeletedObjects(all).empty());
}

} // namespace
