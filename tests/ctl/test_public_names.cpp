// An application's view: only the public headers, both namespaces opened,
// and the foundation names used under their own names.
#include <Vo3d.h>
#include <ctl.h>

#include <gtest/gtest.h>

using namespace ctl;
using namespace Vo3d;

namespace {
struct Thing {
    int n;
    explicit Thing(int i) : n(i) {}
};
} // namespace

TEST(PublicNames, FoundationNamesFromAnApplication)
{
    Sp<Thing> p = makeSp<Thing>(3);
    SpAry<Thing> ary;
    ary.add(p);
    SpMap<Thing> map;
    map.store("k", p);
    SafeAry<TVec3> vecs;
    vecs.add(TVec3(1, 2, 3));
    // Starts at zero so that z == 3 proves getAt wrote the element out.
    TVec3 v(0, 0, 0);
    EXPECT_TRUE(vecs.getAt(0, v));
    EXPECT_EQ(v.z, 3.0f);
    // The array and the map each give back the value 3, hence 6.
    EXPECT_EQ(ary[0]->n + map.lookup("k")->n, 6);

    TSize sz(4, 2);
    TPos pos(1, 1);
    TRect r(pos, sz);
    // The text form lists two corners, not corner and size: 1+4=5 and 1+2=3.
    EXPECT_EQ(v2s2d(r), "1,1,5,3");
    EXPECT_EQ(v2s(sz.w), "4");
    float f = 0;
    EXPECT_TRUE(s2v("0.5", f));
    EXPECT_EQ(v2hex(26), "1a");
    EXPECT_EQ(s2tokens("a b", " ").size(), 2u);

    VoImg img(sz);
    img.fillColor(VoImg::TPixel(1, 2, 3, 4));
    VoImg::TPixel c;
    // Coordinates start at 0, so (3,1) is the last pixel of the 4 by 2 image.
    EXPECT_TRUE(img.getPx(TPos(3, 1), c));
    EXPECT_EQ(c.a, 4);

    VoMeshData mesh;
    mesh.addVert(TVec3(1, 0, 0));
    EXPECT_EQ(mesh.m_verts.size(), 1u);
}
