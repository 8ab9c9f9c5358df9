// Reading glTF files with threads: pictures decoded on a thread of their
// own beside the geometry give what one thread gives, and files read on
// several threads at once do not disturb each other (run under
// ThreadSanitizer too).
#include "GltfTestFiles.h"
#include "VoGltfWriter.h"
#include "VoMeshShapes.h"

#include "Vo3d/gltf/VoGltfRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace voasset;
using std::string;
using std::vector;

namespace {

// The picture goes out through saveFile and comes back as raw file bytes, so the result is an
// encoded PNG and not pixels. The seed is part of the file name, so two calls with the same seed
// overwrite the same file.
vector<uint8_t> pngBytes(int size, uint8_t seed)
{
    ctl::VoImg img(ctl::TSize((float)size, (float)size));
    // The casts keep the low eight bits: at x = 63 and seed 120 red is 561, stored as 49. The seed
    // shifts red and blue, so the four pictures differ and a reader that mixed up their order
    // would fail sameRead.
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            img.setPx(ctl::TPos((float)x, (float)y),
                      ctl::VoImg::TPixel((uint8_t)(x * 7 + seed), (uint8_t)(y * 5), (uint8_t)((x ^ y) + seed), 255));
    const string sFile = votest::gltfOutPath("gltf_threads_" + std::to_string(seed) + ".png");
    EXPECT_TRUE(img.saveFile(sFile));
    ctl::BinBuf buf;
    EXPECT_TRUE(buf.loadFile(sFile));
    return vector<uint8_t>(buf.getBuf(), buf.getBuf() + buf.size());
}

// Four textured shapes, their pictures in buffer views and a data URI.
string writeFile()
{
    CGltfWriter w;
    vector<int> nodes;
    for (int i = 0; i < 4; i++) {
        TMaterial m;
        const vector<uint8_t> png = pngBytes(64, (uint8_t)(i * 40));
        const int img = i == 3 ? w.addImageDataUri(png, "image/png") : w.addImageView(png, "image/png");
        m.m_baseColorTex.m_texture = w.addTexture(-1, img);
        TNode n;
        n.m_mesh = addShapeMesh(w, "s" + std::to_string(i), sphereShape(1.0f, 32, 16), w.addMaterial(m));
        n.m_t = {{(float)i * 3, 0, 0}};
        nodes.push_back(w.addNode(n));
    }
    w.addScene("s", nodes);
    return votest::writeGltfTestFile("gltf_threads.glb", w.toGlb());
}

// Positions and pixels must match byte for byte, with no tolerance, since both reads start from
// the same file. Faces are compared by count.
bool sameRead(const Vo3d::gltf::TGltfRead& a, const Vo3d::gltf::TGltfRead& b)
{
    // Equal counts here let the loops below index b with a's range.
    if (a.m_meshes.size() != b.m_meshes.size() || a.m_imgs.size() != b.m_imgs.size())
        return false;
    for (size_t i = 0; i < a.m_imgs.size(); i++) {
        const ctl::VoImg *pa = a.m_imgs[i].m_pImg.get(), *pb = b.m_imgs[i].m_pImg.get();
        // A picture missing on either side counts as a difference. The size test must come before
        // memcmp, which reads that many bytes from both.
        if (!pa || !pb || pa->getBuf().size() != pb->getBuf().size() ||
            std::memcmp(pa->getBuf().getBuf(), pb->getBuf().getBuf(), pa->getBuf().size()) != 0)
            return false;
    }
    for (size_t m = 0; m < a.m_meshes.size(); m++) {
        if (a.m_meshes[m].m_prims.size() != b.m_meshes[m].m_prims.size())
            return false;
        for (size_t p = 0; p < a.m_meshes[m].m_prims.size(); p++) {
            const Vo3d::TMeshData &ma = a.m_meshes[m].m_prims[p].m_mesh, &mb = b.m_meshes[m].m_prims[p].m_mesh;
            if (ma.m_verts.size() != mb.m_verts.size() || ma.m_faces.size() != mb.m_faces.size() ||
                std::memcmp(ma.m_verts.getAry().data(), mb.m_verts.getAry().data(), ma.m_verts.size() * sizeof(Vo3d::TVec3)) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

TEST(GltfThreads, PicturesDecodedBesideTheGeometryReadTheSame)
{
    const string sFile = writeFile();
    Vo3d::gltf::TGltfRead one, two;
    Vo3d::gltf::TFault fault;
    Vo3d::gltf::TReadCfg cfg;
    ASSERT_TRUE(Vo3d::gltf::readGltf(sFile, cfg, one, fault)) << fault.text();
    // The thread count is the one setting that changes between the two reads.
    cfg.m_threads = 2;
    ASSERT_TRUE(Vo3d::gltf::readGltf(sFile, cfg, two, fault)) << fault.text();
    // Without this, two reads that both found no pictures would compare as equal.
    ASSERT_EQ(one.m_imgs.size(), 4u);
    EXPECT_TRUE(sameRead(one, two));
}

TEST(GltfThreads, FilesReadOnSeveralThreadsAtOnce)
{
    const string sFile = writeFile();
    Vo3d::gltf::TGltfRead ref;
    Vo3d::gltf::TFault fault;
    ASSERT_TRUE(Vo3d::gltf::readGltf(sFile, Vo3d::gltf::TReadCfg(), ref, fault));
    // Each thread writes its own slot of reads and isOk, so no lock is needed; the main thread
    // looks at them after the joins.
    Vo3d::gltf::TGltfRead reads[3];
    bool isOk[3] = {false, false, false};
    vector<std::thread> threads;
    // t is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < 3; t++)
        threads.emplace_back([&, t] {
            Vo3d::gltf::TFault f;
            Vo3d::gltf::TReadCfg cfg;
            // Gives 1, 2 and 1 threads for t = 0, 1 and 2.
            cfg.m_threads = 1 + t % 2;
            isOk[t] = Vo3d::gltf::readGltf(sFile, cfg, reads[t], f);
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < 3; t++) {
        EXPECT_TRUE(isOk[t]);
        EXPECT_TRUE(sameRead(ref, reads[t])) << t;
    }
}
