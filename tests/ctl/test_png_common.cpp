// The common-case PNG path against lodepng's own decoder: the same pixels
// for every file it takes (each colour type, row filter, size, chunk
// layout it meets), nothing taken that it should leave, and through
// decodePng the same result as lodepng for files it leaves, errors in
// lodepng's words included.
#include "ctl/ctlImgDecode.h"
#include "ctl/ctlPngCommon.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include "LogCapture.h"

#include <cstdlib>
#include <cstring>
#include <random>

using namespace ctl;
// Carries whole files, single framed chunks and bare pixel rows alike. encode turns rows into a
// file, chunksOf and join take it apart and put it back together with changed chunks, and common,
// lodepngRows and expectAsLodepng decode the result for comparison. Offsets into a file count from
// its signature, those into a chunk from its length field.
typedef std::vector<unsigned char> TBytes;

namespace {

// w x h pixels of c channels: smooth ramps with noise, so that every
// filter has something to predict and something to miss.
TBytes pattern(unsigned w, unsigned h, unsigned c, unsigned seed)
{
    // A fixed seed gives the same noise on every run, so a failing case can be repeated. Sums
    // above 255 wrap in the cast to a byte, which adds sharp jumps to the ramps.
    std::mt19937 rng(seed);
    TBytes px((size_t)w * h * c);
    for (unsigned y = 0; y < h; y++)
        for (unsigned x = 0; x < w; x++)
            for (unsigned k = 0; k < c; k++)
                px[((size_t)y * w + x) * c + k] = (unsigned char)(x * (k + 1) * 3 + y * 5 + (rng() % 24));
    return px;
}

// The defaults describe a file the common path takes: 8-bit RGBA, not interlaced. A test changes
// just the field it is about.
struct TEnc {
    LodePNGColorType m_type = LCT_RGBA;
    LodePNGFilterStrategy m_filter = LFS_MINSUM;
    unsigned m_interlace = 0;
    unsigned m_bitDepth = 8;
};

// pRowFilters, when given, overrides e.m_filter and needs one filter type (0 to 4) for each of the
// h rows; the encoder reads it through a bare pointer, so it has to outlive the call.
TBytes encode(const TBytes& px, unsigned w, unsigned h, const TEnc& e, const std::vector<unsigned char>* pRowFilters = nullptr)
{
    lodepng::State st;
    st.info_raw.colortype = e.m_type;
    st.info_raw.bitdepth = e.m_bitDepth;
    st.info_png.color.colortype = e.m_type;
    st.info_png.color.bitdepth = e.m_bitDepth;
    st.info_png.interlace_method = e.m_interlace;
    // Left on, this would let lodepng store the pixels in a smaller colour type that fits them,
    // and the file would no longer be of the type the test asks for.
    st.encoder.auto_convert = 0;
    st.encoder.filter_palette_zero = 0;
    st.encoder.filter_strategy = pRowFilters ? LFS_PREDEFINED : e.m_filter;
    st.encoder.predefined_filters = pRowFilters ? pRowFilters->data() : nullptr;
    TBytes png;
    EXPECT_EQ(lodepng::encode(png, px, w, h, st), 0u);
    return png;
}

// Reads four bytes from i on without a bounds check, so i + 3 must lie inside d.
uint32_t be32(const TBytes& d, size_t i)
{
    return (uint32_t)d[i] << 24 | (uint32_t)d[i + 1] << 16 | (uint32_t)d[i + 2] << 8 | d[i + 3];
}

void putBe32(TBytes& d, size_t i, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        d[i + (size_t)k] = (unsigned char)(v >> (24 - 8 * k));
}

// Frames data as a PNG chunk: length (4), type (4), data, CRC (4). The length counts the data
// alone, while the CRC covers type and data. Three data bytes make a chunk of 15 bytes with its
// CRC at offset 11.
TBytes chunk(const char* type, const TBytes& data)
{
    TBytes c(12 + data.size());
    putBe32(c, 0, (uint32_t)data.size());
    std::memcpy(&c[4], type, 4);
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!data.empty())
        std::memcpy(&c[8], data.data(), data.size());
    putBe32(c, 8 + data.size(), pngCrc32(&c[4], data.size() + 4));
    return c;
}

// The file's chunks (signature left out), in order.
std::vector<TBytes> chunksOf(const TBytes& png)
{
    // Every entry keeps its framing, so the type is at c[4] and the data runs from c.begin() + 8
    // to c.end() - 4. Length fields are used as they stand: pass only well-formed files, damage
    // comes afterwards.
    std::vector<TBytes> out;
    for (size_t p = 8; p + 12 <= png.size();) {
        const size_t n = 12 + be32(png, p);
        out.emplace_back(png.begin() + (long)p, png.begin() + (long)(p + n));
        p += n;
    }
    return out;
}

TBytes join(const std::vector<TBytes>& chunks)
{
    TBytes png{137, 80, 78, 71, 13, 10, 26, 10};
    for (const TBytes& c : chunks)
        png.insert(png.end(), c.begin(), c.end());
    return png;
}

// The file with its pixel data cut into IDAT chunks of at most n bytes.
TBytes splitIdat(const TBytes& png, size_t n)
{
    // Data is gathered over all IDAT chunks and written out when IEND comes up, so a file without
    // IEND would lose it. 250 bytes with n = 100 become chunks of 100, 100 and 50. n must be above
    // 0, or the loop would not advance.
    std::vector<TBytes> out;
    TBytes data;
    for (const TBytes& c : chunksOf(png)) {
        if (std::memcmp(&c[4], "IDAT", 4) == 0) {
            data.insert(data.end(), c.begin() + 8, c.end() - 4);
            continue;
        }
        if (std::memcmp(&c[4], "IEND", 4) == 0)
            for (size_t i = 0; i < data.size(); i += n)
                out.push_back(chunk("IDAT", TBytes(data.begin() + (long)i, data.begin() + (long)std::min(data.size(), i + n))));
        out.push_back(c);
    }
    return join(out);
}

// The file with chunk c put before its chunk number at.
TBytes insertChunk(const TBytes& png, size_t at, const TBytes& c)
{
    // Number 0 is IHDR, so at = 1 puts c right behind it and before the pixel data. c goes in
    // unchanged, bad type or checksum included.
    std::vector<TBytes> chunks = chunksOf(png);
    chunks.insert(chunks.begin() + (long)at, c);
    return join(chunks);
}

// zlib's checksum of the uncompressed data. Reducing at each step keeps both sums below 65521, so
// each fits its 16-bit half. The single byte 97 gives a = 98 and b = 98, hence 0x00620062.
uint32_t adler32(const unsigned char* p, size_t n)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; i++) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Offset of the chunk's length field: its type is at +4, its data at +8. 0 means not found, which
// no real chunk can have because the signature is there.
size_t chunkStart(const TBytes& png, const char* type)
{
    const unsigned char* p = lodepng_chunk_find_const(png.data() + 8, png.data() + png.size(), type);
    return p ? (size_t)(p - png.data()) : 0;
}

struct TCommon {
    bool m_isTaken = false;
    TBytes m_px;
    bool m_hasKey = false;
};

// What the common path makes of the file: RGBA bytes, or RGB bytes for RGB.
TCommon common(const TBytes& png)
{
    // Stays "not taken" with no pixels on either early return, whether the header is refused or
    // decodePngCommon declines.
    TCommon r;
    lodepng::State st;
    unsigned w = 0, h = 0;
    if (lodepng_inspect(&w, &h, &st, png.data(), png.size()) != 0)
        return r;
    const unsigned bpp = lodepng_get_bpp(&st.info_png.color);
    // decodePngCommon expects the inflater's output bound to be set already. This one is roomy:
    // 23x9 RGBA has 93 * 9 = 837 scanline bytes and gets 2698. The exact size is tested inside
    // decodePngCommon.
    st.decoder.zlibsettings.max_output_size = (size_t)h * ((size_t)w * bpp / 8 + 1) * 2 + 1024;
    unsigned char* p = decodePngCommon(png.data(), png.size(), st, w, h);
    if (!p)
        return r;
    r.m_isTaken = true;
    // The block has room for four bytes a pixel, but an RGB file fills just the first w * h * 3;
    // the rest is uninitialised and must stay out of the comparison.
    r.m_px.assign(p, p + (size_t)w * h * (st.info_png.color.colortype == LCT_RGB ? 3 : 4));
    // Known only after decoding, since the tRNS chunk is read during the chunk walk and not by
    // lodepng_inspect.
    r.m_hasKey = st.info_png.color.key_defined != 0;
    std::free(p);
    return r;
}

// lodepng's own decoding of the file in the layout the common path gives.
TBytes lodepngRows(const TBytes& png, LodePNGColorType type)
{
    // Asking for the file's own colour type keeps RGB at three bytes a pixel, and a colour key is
    // not turned into alpha here.
    TBytes px;
    unsigned w = 0, h = 0;
    EXPECT_EQ(lodepng::decode(px, w, h, png, type, 8), 0u);
    return px;
}

// decodePng against lodepng::decode as RGBA: the same pixels, or a failure
// logged with lodepng's error text.
void expectAsLodepng(const TBytes& png, const char* sCase)
{
    SCOPED_TRACE(sCase);
    TBytes ref;
    unsigned w = 0, h = 0;
    const unsigned err = lodepng::decode(ref, w, h, png, LCT_RGBA, 8);
    // Has to exist before decodePng runs, so that the error it logs is caught.
    votest::LogCapture log;
    VoImg img;
    const bool isOk = decodePng(img, png.data(), png.size());
    // A failed ASSERT leaves this helper only; the calling test goes on with its next case.
    ASSERT_EQ(isOk, err == 0) << (err ? lodepng_error_text(err) : "");
    if (err) {
        EXPECT_NE(log.text().find(lodepng_error_text(err)), std::string::npos) << log.text();
        return;
    }
    // Sizes first: memcmp reads ref.size() bytes from both blocks.
    ASSERT_EQ(img.getBuf().size(), ref.size());
    EXPECT_EQ(std::memcmp(img.getBuf().getBuf(), ref.data(), ref.size()), 0);
}

TEST(PngCommon, SamePixelsAsLodepngForEveryFilterAndSize)
{
    struct TSize {
        unsigned w, h;
    };
    // One-pixel-wide rows have no left neighbour, so the loops starting at the second pixel never
    // run; one-row pictures see just the row of zeros that stands in for the row above.
    const TSize sizes[] = {{1, 1}, {2, 1}, {1, 3}, {3, 2}, {37, 11}, {64, 33}, {257, 5}};
    // The first five force one filter type on all rows, the last two let the encoder choose row by
    // row.
    const LodePNGFilterStrategy filters[] = {LFS_ZERO, LFS_ONE, LFS_TWO, LFS_THREE, LFS_FOUR, LFS_MINSUM, LFS_ENTROPY};
    for (LodePNGColorType type : {LCT_RGB, LCT_RGBA}) {
        const unsigned c = type == LCT_RGB ? 3 : 4;
        for (const TSize& s : sizes) {
            for (LodePNGFilterStrategy f : filters) {
                SCOPED_TRACE(std::to_string(c) + " channels, " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                             ", strategy " + std::to_string((int)f));
                TEnc e;
                e.m_type = type;
                e.m_filter = f;
                const TBytes png = encode(pattern(s.w, s.h, c, s.w * 31 + s.h), s.w, s.h, e);
                const TCommon r = common(png);
                ASSERT_TRUE(r.m_isTaken);
                EXPECT_EQ(r.m_px, lodepngRows(png, type));
            }
        }
    }
}

TEST(PngCommon, EveryFilterAfterEveryOther)
{
    // Rows whose filters run through every pair (previous, current), so
    // that each filter reads a row above undone by each other one.
    std::vector<unsigned char> rows;
    // Pair (a, b) lands in rows 2 * (5a + b) and the one after: (1, 2) is rows 14 and 15. The 25
    // pairs make 50 rows, which is also the picture's height.
    for (unsigned char a = 0; a < 5; a++)
        for (unsigned char b = 0; b < 5; b++)
            rows.push_back(a), rows.push_back(b);
    const unsigned w = 19, h = (unsigned)rows.size();
    for (LodePNGColorType type : {LCT_RGB, LCT_RGBA}) {
        TEnc e;
        e.m_type = type;
        const TBytes png = encode(pattern(w, h, type == LCT_RGB ? 3 : 4, 7), w, h, e, &rows);
        const TCommon r = common(png);
        ASSERT_TRUE(r.m_isTaken);
        EXPECT_EQ(r.m_px, lodepngRows(png, type));
    }
}

TEST(PngCommon, ChunkLayoutsItTakes)
{
    const unsigned w = 40, h = 30;
    TEnc e;
    const TBytes png = encode(pattern(w, h, 4, 3), w, h, e);
    const TBytes text = chunk("tEXt", TBytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    // The lower-case first letter marks the chunk as ancillary; with a capital there gatherChunks
    // would refuse the file.
    const TBytes priv = chunk("prVt", TBytes{1, 2, 3});
    const TBytes gama = chunk("gAMA", TBytes{0, 0, 0xB1, 0x8F});
    struct TCase {
        const char* sName;
        TBytes m_png;
    };
    const TCase cases[] = {
        {"one IDAT", png},
        {"IDAT of 1 byte each", splitIdat(png, 1)},
        {"IDAT of 100 bytes", splitIdat(png, 100)},
        {"text before the data", insertChunk(png, 1, text)},
        {"text between data chunks", insertChunk(splitIdat(png, 100), 2, text)},
        {"private ancillary chunk", insertChunk(png, 1, priv)},
        {"gamma", insertChunk(png, 1, gama)},
        {"bytes after IEND", [&] {
             // gatherChunks returns at IEND, so these bytes are never looked at.
             TBytes p = png;
             p.insert(p.end(), {1, 2, 3, 4, 5});
             return p;
         }()},
    };
    // None of the variants touches the pixels, so the plain file's decoding is the reference for
    // all of them.
    const TBytes ref = lodepngRows(png, LCT_RGBA);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        const TCommon r = common(c.m_png);
        ASSERT_TRUE(r.m_isTaken);
        EXPECT_EQ(r.m_px, ref);
        expectAsLodepng(c.m_png, c.sName);
    }
}

TEST(PngCommon, RgbColourKeyGivesAlphaZero)
{
    const unsigned w = 8, h = 4;
    TBytes px = pattern(w, h, 3, 5);
    px[0] = 10, px[1] = 20, px[2] = 30;          // pixel 0 is the key
    // Differs from the key by one in blue alone: a key match needs all three channels equal. With
    // w = 8 this is the second pixel of row 1.
    px[3 * 9] = 10, px[3 * 9 + 1] = 20, px[3 * 9 + 2] = 31; // pixel 9 is not
    TEnc e;
    e.m_type = LCT_RGB;
    // tRNS stores each sample in 16 bits, high byte first, so 0, 10 is the value 10 even in an
    // 8-bit file. It has to come before the pixel data.
    const TBytes png = insertChunk(encode(px, w, h, e), 1, chunk("tRNS", TBytes{0, 10, 0, 20, 0, 30}));
    const TCommon r = common(png);
    ASSERT_TRUE(r.m_isTaken);
    EXPECT_TRUE(r.m_hasKey);
    expectAsLodepng(png, "colour key");
    VoImg img;
    ASSERT_TRUE(decodePng(img, png.data(), png.size()));
    EXPECT_EQ(img.getBuf().getBuf()[3], 0);
    EXPECT_EQ(img.getBuf().getBuf()[9 * 4 + 3], 255);
}

// Files the common path leaves to lodepng: each decodes (or fails) through
// decodePng exactly as lodepng decodes it.
TEST(PngCommon, FilesItLeavesToLodepng)
{
    const unsigned w = 23, h = 9;
    TEnc rgba;
    const TBytes png = encode(pattern(w, h, 4, 11), w, h, rgba);
    // Flips the bits of x in one byte of a copy; any x but 0 is sure to change the file.
    auto damaged = [&](size_t at, unsigned char x) {
        TBytes p = png;
        p[at] ^= x;
        return p;
    };
    const size_t idat = chunkStart(png, "IDAT"), iend = chunkStart(png, "IEND");
    const size_t idatLen = be32(png, idat);
    auto other = [&](LodePNGColorType t, unsigned depth, unsigned interlace) {
        TEnc e;
        e.m_type = t;
        e.m_bitDepth = depth;
        e.m_interlace = interlace;
        const unsigned c = t == LCT_RGB ? 3 : t == LCT_RGBA ? 4 : t == LCT_GREY_ALPHA ? 2 : 1;
        // depth is 8 or 16 here; 16-bit samples take two bytes, so RGB gets 6 bytes a pixel.
        TBytes px = pattern(w, h, c * (depth / 8), 2);
        // The palette below has two entries, so indices other than 0 and 1 would point past it.
        if (t == LCT_PALETTE)
            for (unsigned char& b : px)
                b &= 1;
        lodepng::State st;
        st.info_raw.colortype = t;
        st.info_raw.bitdepth = depth;
        st.info_png.color.colortype = t;
        st.info_png.color.bitdepth = depth;
        st.info_png.interlace_method = interlace;
        st.encoder.auto_convert = 0;
        if (t == LCT_PALETTE)
            for (unsigned char k = 0; k < 2; k++) {
                // Both colour modes get the same palette, so the encoder can store the indices
                // without converting them.
                lodepng_palette_add(&st.info_png.color, k, 100, 200, 255);
                lodepng_palette_add(&st.info_raw, k, 100, 200, 255);
            }
        TBytes out;
        EXPECT_EQ(lodepng::encode(out, px, w, h, st), 0u);
        return out;
    };
    // A filter type byte past 4 in row 0, with zlib's checksum made good
    // again (the stored, uncompressed data of a zero-filtered file lets us
    // reach it).
    auto badFilter = [&] {
        lodepng::State st;
        st.encoder.zlibsettings.btype = 0; // stored blocks
        st.encoder.filter_strategy = LFS_ZERO;
        st.encoder.auto_convert = 0;
        TBytes out;
        EXPECT_EQ(lodepng::encode(out, pattern(w, h, 4, 1), w, h, st), 0u);
        std::vector<TBytes> chunks = chunksOf(out);
        for (TBytes& c : chunks)
            if (std::memcmp(&c[4], "IDAT", 4) == 0) {
                TBytes data(c.begin() + 8, c.end() - 4);
                const size_t first = 2 + 5; // zlib header, stored block header: row 0's filter byte
                data[first] = 7;
                // The sum covers the 837 scanline bytes, from row 0's filter byte to just before
                // the checksum. They fit one stored block, so no further block header lies between
                // them. chunk() then renews the CRC; with either checksum stale, the file would be
                // refused before its filter byte is read.
                putBe32(data, data.size() - 4, adler32(&data[first], data.size() - 4 - first));
                c = chunk("IDAT", data);
            }
        return join(chunks);
    };
    struct TCase {
        const char* sName;
        TBytes m_png;
    };
    const TCase cases[] = {
        {"IDAT checksum wrong", damaged(idat + 8 + idatLen, 1)},
        {"IDAT data damaged", damaged(idat + 8 + idatLen / 2, 0x40)},
        {"text checksum wrong", [&] {
             TBytes p = insertChunk(png, 1, chunk("tEXt", TBytes{'a', 0, 'b'}));
             // Three data bytes put the CRC at offsets 11 to 14, so this hits its second byte and
             // leaves the text intact.
             p[chunkStart(p, "tEXt") + 12] ^= 1;
             return p;
         }()},
        {"no IEND", TBytes(png.begin(), png.begin() + (long)iend)},
        {"cut in the data", TBytes(png.begin(), png.begin() + (long)(idat + 8 + idatLen / 2))},
        {"unknown critical chunk", insertChunk(png, 1, chunk("XYZW", TBytes{1}))},
        {"type not letters", insertChunk(png, 1, chunk("a1b2", TBytes{1}))},
        {"tRNS on RGBA", insertChunk(png, 1, chunk("tRNS", TBytes{0, 1, 0, 2, 0, 3}))},
        {"chunk longer than the file", [&] {
             TBytes p = png;
             // Still within PNG's largest length, 0x7FFFFFFF, so it is the comparison with the
             // bytes left in the file that must refuse it.
             putBe32(p, idat, 0x7FFFFFF0u);
             return p;
         }()},
        {"filter type 7", badFilter()},
        {"interlaced RGBA", other(LCT_RGBA, 8, 1)},
        {"16-bit RGB", other(LCT_RGB, 16, 0)},
        {"grey", other(LCT_GREY, 8, 0)},
        {"grey and alpha", other(LCT_GREY_ALPHA, 8, 0)},
        {"palette", other(LCT_PALETTE, 8, 0)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sName);
        // Checked apart from the final result: decodePng would give the right answer even if the
        // common path had wrongly taken the file.
        EXPECT_FALSE(common(c.m_png).m_isTaken);
        expectAsLodepng(c.m_png, c.sName);
    }
}

TEST(PngCommon, Crc32MatchesLodepng)
{
    TBytes d(1000);
    for (size_t i = 0; i < d.size(); i++)
        d[i] = (unsigned char)(i * 131 + 7);
    // Lengths on both sides of multiples of 8 exercise the eight-byte loop, the single-byte tail
    // and both together: 17 is two blocks and one byte. The offsets start reads at unaligned
    // addresses. The length shrinks by the offset, or to 0 when the offset is not below n, so no
    // read passes the end of d.
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 999u, 1000u})
        for (size_t off : {0u, 1u, 3u})
            EXPECT_EQ(pngCrc32(d.data() + off, n - (n > off ? off : n)), lodepng_crc32(d.data() + off, n - (n > off ? off : n)))
                << n << " bytes from " << off;
}

} // namespace
