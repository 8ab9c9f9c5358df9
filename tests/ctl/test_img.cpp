// VoImg pixel storage, pixel access, filling, interpolation and resampling.
#include <ctl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ctl;
// A pixel takes four bytes in the order r, g, b, a, with rows stored from y = 0 on, so pixel (x,
// y) starts at byte (y * width + x) * 4. The raw buffer comparisons below rest on this layout.
typedef VoImg::TPixel TPixel;

namespace {

bool samePx(const TPixel& a, const TPixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Copies the bytes out, so a snapshot taken before a call can still be compared after the image
// has changed or its buffer was replaced.
std::vector<TByte> bytesOf(const VoImg& img)
{
    const BinBuf& b = img.getBuf();
    return std::vector<TByte>(b.getBuf(), b.getBuf() + b.size());
}

// An image whose pixel (x, y) is (x*10, y*10, x+y, 255 - x).
VoImg gradient(int w, int h)
{
    VoImg img(TSize((float)w, (float)h));
    // Sides of up to 26 keep x*10 and y*10 within a byte (25 * 10 = 250). Up to there no two
    // pixels are equal, so a pixel fetched from the wrong place shows up.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.setPx(TPos((float)x, (float)y), TPixel((TByte)(x * 10), (TByte)(y * 10), (TByte)(x + y), (TByte)(255 - x)));
    return img;
}

// Meant for positions inside the image: outside, getPx answers false and the expectation fails,
// though the test goes on with the pixel it got.
TPixel px(const VoImg& img, int x, int y)
{
    TPixel c;
    EXPECT_TRUE(img.getPx(TPos((float)x, (float)y), c)) << x << "," << y;
    return c;
}

} // namespace

TEST(VoImg, NewImagesAndSizes)
{
    VoImg e;
    EXPECT_EQ(e.size(), TSize(0, 0));
    EXPECT_EQ(e.getBuf().size(), 0u);

    VoImg img(TSize(2, 3));
    EXPECT_EQ(img.size(), TSize(2, 3));
    EXPECT_EQ(img.getBuf().size(), 24u);

    // Fractional sizes are truncated, in the size and in the buffer.
    EXPECT_TRUE(img.setSize(TSize(3.9f, 2.5f)));
    // 3.9 x 2.5 becomes 3 x 2, which needs 3 * 2 * 4 = 24 bytes, by chance the same count as the 2
    // x 3 image before.
    EXPECT_EQ(img.size(), TSize(3, 2));
    EXPECT_EQ(img.getBuf().size(), 24u);

    // A zero side is accepted, unlike a negative one: the size is stored and the buffer is empty.
    EXPECT_TRUE(img.setSize(TSize(5, 0)));
    EXPECT_EQ(img.size(), TSize(5, 0));
    EXPECT_EQ(img.getBuf().size(), 0u);
}

TEST(VoImg, UnusableSizesFailCleanly)
{
    const float inf = std::numeric_limits<float>::infinity();
    // -0.5 would truncate to 0, which is a valid side, yet it is refused: the sign counts before
    // truncation.
    const TSize bad[] = {
        TSize(-1, 4), TSize(4, -0.5f), TSize(NAN, 2), TSize(2, inf), TSize(1e10f, 1e10f), TSize(1e30f, 1),
    };
    for (const TSize& sz : bad) {
        // Each size gets a fresh image, because a failed setSize drops the pixels while size()
        // still reports 2 x 2.
        VoImg img(TSize(2, 2));
        EXPECT_FALSE(img.setSize(sz)) << v2s2d(sz);
        EXPECT_EQ(img.size(), TSize(2, 2)) << v2s2d(sz); // the old size stays
        EXPECT_EQ(img.getBuf().size(), 0u);
        // With no pixel bytes, pixel access only answers.
        TPixel c(1, 2, 3, 4);
        EXPECT_FALSE(img.setPx(TPos(0, 0), c));
        EXPECT_FALSE(img.getPx(TPos(1, 1), c));
        EXPECT_TRUE(samePx(c, TPixel(1, 2, 3, 4)));
        img.fillColor(c);
        // The target size is valid; it is the source without bytes that makes scaleTo do nothing.
        img.scaleTo(TSize(4, 4));
        EXPECT_EQ(img.size(), TSize(2, 2));
        EXPECT_EQ(img.getBuf().size(), 0u);
    }
}

TEST(VoImg, TakePixelsAdoptsABufferOfExactlyTheSize)
{
    BinBuf buf;
    ASSERT_TRUE(buf.setSize(2 * 3 * 4));
    for (size_t i = 0; i < buf.size(); i++)
        buf.setAt(i, (TByte)i);
    const TByte* pBytes = buf.getBuf();
    VoImg img = gradient(4, 4);
    const std::vector<TByte> before = bytesOf(img);
    // Refused, the image unchanged and the buffer kept: a size that does
    // not match the bytes, a fractional or a negative size.
    for (const TSize& bad : {TSize(3, 3), TSize(2.5f, 3), TSize(-2, -3), TSize(0, 0)}) {
        // std::move is just a cast, so buf can be offered again after a refusal. 2.5 x 3 would
        // truncate to a matching 2 x 3, and -2 * -3 * 4 is also 24, so comparing byte counts alone
        // would let both through.
        EXPECT_FALSE(img.takePixels(std::move(buf), bad)) << bad.w << "x" << bad.h;
        EXPECT_EQ(img.size(), TSize(4, 4));
        EXPECT_EQ(bytesOf(img), before);
        EXPECT_EQ(buf.size(), 24u);
    }
    ASSERT_TRUE(img.takePixels(std::move(buf), TSize(2, 3)));
    EXPECT_EQ(img.size(), TSize(2, 3));
    EXPECT_EQ(img.getBuf().getBuf(), pBytes); // no copy
    EXPECT_EQ(buf.size(), 0u);
    // Pixel (1, 2) starts at byte (2 * 2 + 1) * 4 = 20, and byte i was given the value i.
    EXPECT_TRUE(samePx(px(img, 1, 2), TPixel(20, 21, 22, 23)));
}

TEST(VoImg, SetAndGetPixelsInsideOnly)
{
    VoImg img(TSize(2, 3));
    img.fillColor(TPixel(0, 0, 0, 0));
    const TPixel c(11, 22, 33, 44);
    // The first two lie exactly one past the last column and row; -0.5 must not be truncated to
    // row 0.
    const TPos outside[] = {TPos(2, 0), TPos(0, 3), TPos(-1, 0), TPos(0, -0.5f), TPos(NAN, 0), TPos(1e30f, 1)};
    for (const TPos& p : outside)
        EXPECT_FALSE(img.setPx(p, c)) << v2s2d(p);
    EXPECT_EQ(bytesOf(img), std::vector<TByte>(24, 0));

    EXPECT_TRUE(img.setPx(TPos(1, 2), c));
    std::vector<TByte> want(24, 0);
    want[20] = 11, want[21] = 22, want[22] = 33, want[23] = 44;
    EXPECT_EQ(bytesOf(img), want);
    EXPECT_TRUE(samePx(px(img, 1, 2), c));
}

TEST(VoImg, GetPixelOutsideClampsToTheEdgeAndAnswersFalse)
{
    VoImg img = gradient(3, 2);
    struct Case {
        TPos pos;
        int x, y; // the edge pixel expected
    };
    // The axes are clamped separately: in this 3 x 2 image x = 3 becomes 2 while y stays 0, and
    // 1e30 lands on the last column and row.
    const Case cases[] = {
        {TPos(3, 0), 2, 0},  {TPos(-1, 1), 0, 1},      {TPos(1, 2), 1, 1},
        {TPos(-5, -5), 0, 0}, {TPos(1e30f, 1e30f), 2, 1}, {TPos(-1e30f, 0), 0, 0},
    };
    for (const Case& k : cases) {
        TPixel c;
        EXPECT_FALSE(img.getPx(k.pos, c)) << v2s2d(k.pos);
        EXPECT_TRUE(samePx(c, px(img, k.x, k.y))) << v2s2d(k.pos);
    }
    TPixel c(9, 9, 9, 9);
    // NaN has no nearest edge and an empty image has no pixel to offer, so here the output pixel
    // keeps its old value.
    EXPECT_FALSE(img.getPx(TPos(NAN, 0), c));
    EXPECT_FALSE(VoImg().getPx(TPos(0, 0), c));
    EXPECT_TRUE(samePx(c, TPixel(9, 9, 9, 9)));
}

TEST(VoImg, FillColorSetsEveryPixel)
{
    VoImg img(TSize(3, 5));
    img.fillColor(TPixel(10, 20, 30, 40));
    std::vector<TByte> want;
    for (int i = 0; i < 15; i++)
        want.insert(want.end(), {10, 20, 30, 40});
    EXPECT_EQ(bytesOf(img), want);
}

TEST(ImgHelper, InterpolationTruncatesTowardZero)
{
    struct Case {
        TByte c0, c1;
        float t;
        TByte want;
    };
    // 10 + 10 * 0.99 = 19.9 gives 19, and 255 - 127.5 gives 127. A t of 2 reaches 510 or -255,
    // which is limited to 255 or 0 instead of wrapping; NaN gives 0.
    const Case cases[] = {
        {100, 200, 0.25f, 125}, {10, 20, 0.99f, 19}, {255, 0, 0.5f, 127}, {77, 200, 0.0f, 77},
        {0, 255, 1.0f, 255},    {0, 255, 2.0f, 255}, {255, 0, 2.0f, 0},   {3, 5, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgHelper::interpolateColorByte(c.c0, c.c1, c.t), c.want) << (int)c.c0 << " " << (int)c.c1 << " " << c.t;
    TPixel p = ImgHelper::interpolateColor(TPixel(0, 100, 200, 255), TPixel(100, 200, 0, 255), 0.5f);
    EXPECT_TRUE(samePx(p, TPixel(50, 150, 100, 255)));
}

TEST(VoImgScale, SameSizeKeepsEveryByte)
{
    VoImg img = gradient(5, 4);
    std::vector<TByte> before = bytesOf(img);
    img.scaleTo(TSize(5, 4));
    EXPECT_EQ(img.size(), TSize(5, 4));
    EXPECT_EQ(bytesOf(img), before);
}

TEST(VoImgScale, ShrinkingSamplesLeftAlignedColumnsAndRows)
{
    VoImg row = gradient(4, 1);
    row.scaleTo(TSize(2, 1));
    ASSERT_EQ(row.size(), TSize(2, 1));
    VoImg src = gradient(4, 1);
    EXPECT_TRUE(samePx(px(row, 0, 0), px(src, 0, 0)));
    // The step is 4 / 2 = 2, so target column 1 reads source column 2, with no half-pixel shift
    // towards pixel centres.
    EXPECT_TRUE(samePx(px(row, 1, 0), px(src, 2, 0)));

    VoImg sq = gradient(4, 4), sq0 = gradient(4, 4);
    sq.scaleTo(TSize(2, 2));
    ASSERT_EQ(sq.getBuf().size(), 16u);
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 2; x++)
            EXPECT_TRUE(samePx(px(sq, x, y), px(sq0, 2 * x, 2 * y))) << x << "," << y;
}

TEST(VoImgScale, EnlargingBlendsNeighboursAndKeepsTheEdgeColour)
{
    const TPixel a(0, 100, 200, 255), b(100, 200, 0, 55);
    VoImg img(TSize(2, 1));
    img.setPx(TPos(0, 0), a);
    img.setPx(TPos(1, 0), b);
    img.scaleTo(TSize(4, 1));
    ASSERT_EQ(img.size(), TSize(4, 1));
    EXPECT_TRUE(samePx(px(img, 0, 0), a));
    // The step is 2 / 4 = 0.5, so column 1 reads position 0.5, halfway between a and b. Alpha is
    // blended like the colours: (255 + 55) / 2 = 155.
    EXPECT_TRUE(samePx(px(img, 1, 0), TPixel(50, 150, 100, 155)));
    EXPECT_TRUE(samePx(px(img, 2, 0), b));
    EXPECT_TRUE(samePx(px(img, 3, 0), b)); // blends b with the clamped edge: b

    VoImg col(TSize(1, 2));
    col.setPx(TPos(0, 0), a);
    col.setPx(TPos(0, 1), b);
    col.scaleTo(TSize(1, 4));
    ASSERT_EQ(col.size(), TSize(1, 4));
    EXPECT_TRUE(samePx(px(col, 0, 1), TPixel(50, 150, 100, 155)));
    EXPECT_TRUE(samePx(px(col, 0, 3), b));

    // A single pixel enlarged stays that colour everywhere.
    VoImg one(TSize(1, 1));
    one.fillColor(TPixel(1, 2, 3, 4));
    one.scaleTo(TSize(3, 5));
    std::vector<TByte> want;
    for (int i = 0; i < 15; i++)
        want.insert(want.end(), {1, 2, 3, 4});
    EXPECT_EQ(bytesOf(one), want);
}

TEST(VoImgScale, DegenerateTargetsAndSources)
{
    VoImg e;
    e.scaleTo(TSize(4, 4));
    EXPECT_EQ(e.size(), TSize(0, 0));
    EXPECT_EQ(e.getBuf().size(), 0u);

    VoImg img = gradient(3, 3);
    std::vector<TByte> before = bytesOf(img);
    const TSize unchanged[] = {TSize(0, 5), TSize(0.5f, 5), TSize(-2, 2), TSize(2, -2), TSize(NAN, 1), TSize(1e10f, 1e10f)};
    // Unlike a failed setSize, a refused scaleTo keeps both size and pixels, which is why one
    // image can serve the whole list.
    for (const TSize& sz : unchanged) {
        img.scaleTo(sz);
        EXPECT_EQ(img.size(), TSize(3, 3)) << v2s2d(sz);
        EXPECT_EQ(bytesOf(img), before) << v2s2d(sz);
    }

    // A zero height is carried out and drops the pixels, whereas the zero widths above leave the
    // image alone.
    img.scaleTo(TSize(3, 0));
    EXPECT_EQ(img.size(), TSize(3, 0));
    EXPECT_EQ(img.getBuf().size(), 0u);

    VoImg frac = gradient(4, 4);
    frac.scaleTo(TSize(2.7f, 2.2f));
    EXPECT_EQ(frac.size(), TSize(2, 2));
    EXPECT_EQ(frac.getBuf().size(), 16u);
}
