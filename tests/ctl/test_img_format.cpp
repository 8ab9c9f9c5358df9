// Image file formats: the extension registry, PNG input and output, and
// refusal of bad PNG input (missing, empty, truncated, corrupt, oversized).
#include <ctl.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include "CtlTestPaths.h"
#include "LogCapture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace ctl;
typedef VoImg::TPixel TPixel;
// The byte vector lodepng works with. The tests compare it directly with std::vector<TByte>, which
// compiles only while TByte is unsigned char.
typedef std::vector<unsigned char> TBytes;

namespace {

std::vector<TByte> bytesOf(const VoImg& img)
{
    const BinBuf& b = img.getBuf();
    return std::vector<TByte>(b.getBuf(), b.getBuf() + b.size());
}

// lodepng reports success as 0. A failed ASSERT leaves just this helper, not the calling test, and
// it needs a function returning void.
void writeBytes(const string& sFile, const TBytes& d) { ASSERT_EQ(lodepng::save_file(d, sFile), 0u); }

// A w x h RGBA picture with varied bytes, alpha included.
TBytes rgbaPattern(unsigned w, unsigned h)
{
    TBytes px(w * h * 4);
    // The sum is cut to its low 8 bits. Pixel 0 is (0, 53, 106, 159) and pixel 1 starts with 4 *
    // 53 + 1 * 7 = 219, so swapped channels or shifted pixels change the result.
    for (size_t i = 0; i < px.size(); i++)
        px[i] = (unsigned char)(i * 53 + (i >> 2) * 7);
    return px;
}

// px must hold w * h * 4 bytes. The picture in memory is RGBA, but lodepng may by default pick a
// smaller colour type for the file.
TBytes encodeRgba(const TBytes& px, unsigned w, unsigned h)
{
    TBytes png;
    EXPECT_EQ(lodepng::encode(png, px, w, h, LCT_RGBA, 8), 0u);
    return png;
}

// Offset of the first chunk of the given type (its length field).
size_t chunkPos(const TBytes& png, const char* type)
{
    // The search starts behind the 8-byte PNG signature, since chunks begin there. That also makes
    // 0 usable as "not found": no chunk can start at offset 0.
    const unsigned char* p = lodepng_chunk_find_const(png.data() + 8, png.data() + png.size(), type);
    return p ? (size_t)(p - png.data()) : 0;
}

// PNG stores its integers with the high byte first. Four existing bytes are overwritten from i on,
// so i + 3 must lie inside d and the file keeps its length.
void putU32(TBytes& d, size_t i, unsigned v)
{
    d[i] = (unsigned char)(v >> 24), d[i + 1] = (unsigned char)(v >> 16), d[i + 2] = (unsigned char)(v >> 8),
    d[i + 3] = (unsigned char)v;
}

// A PNG whose header claims w x h (valid CRC); its pixel data is that of 1x1.
TBytes pngClaiming(unsigned w, unsigned h)
{
    TBytes png = encodeRgba(TBytes{1, 2, 3, 4}, 1, 1);
    size_t i = chunkPos(png, "IHDR");
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC. The header data
    // therefore starts at i + 8, with the width first and the height four bytes later.
    putU32(png, i + 8, w);
    putU32(png, i + 12, h);
    // The CRC covers the fields just changed. A stale one would give the decoder a second reason
    // to refuse the file, apart from the size.
    lodepng_chunk_generate_crc(png.data() + i);
    return png;
}

// Decodes the same bytes in memory with lodepng alone and returns its message. Expectations built
// on it follow the library's own wording, and they require the loader to pass that wording on
// unchanged.
string decoderText(const TBytes& png)
{
    TBytes out;
    unsigned w = 0, h = 0;
    return lodepng_error_text(lodepng::decode(out, w, h, png));
}

// Image and log of one load, starting from a known 2x2 picture.
struct LoadResult {
    bool isOK;
    TSize size;
    std::vector<TByte> bytes;
    std::vector<string> lines;
};

LoadResult loadFrom(const string& sFile)
{
    VoImg img(TSize(2, 2));
    // A known colour makes it visible if a refused load overwrites even part of the old picture.
    img.fillColor(TPixel(9, 8, 7, 6));
    // The capture starts after the image is set up and ends with this function, so its lines
    // belong to this one load.
    votest::LogCapture cap;
    LoadResult r;
    r.isOK = img.loadFile(sFile);
    r.size = img.size();
    r.bytes = bytesOf(img);
    r.lines = cap.lines();
    return r;
}

// A refused PNG leaves the image as it was and logs the three lines.
void expectRefused(const LoadResult& r, const string& sFile, const string& sWhy)
{
    EXPECT_FALSE(r.isOK);
    EXPECT_EQ(r.size, TSize(2, 2));
    std::vector<TByte> want;
    for (int i = 0; i < 4; i++)
        want.insert(want.end(), {9, 8, 7, 6});
    EXPECT_EQ(r.bytes, want);
    // This has to be an ASSERT: with fewer lines the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0], "ctl:INFO:Load VoImg [" + sFile + "]...\n");
    // An empty sWhy means that the reason is not compared; the line must then just start with the
    // usual prefix, which rfind with position 0 tests.
    if (sWhy.empty())
        EXPECT_EQ(r.lines[1].rfind("ctl:ERROR:Load VoImg Failed: --", 0), 0u) << r.lines[1];
    else
        EXPECT_EQ(r.lines[1], "ctl:ERROR:Load VoImg Failed: --" + sWhy + "\n");
    EXPECT_EQ(r.lines[2], "ctl:INFO:Load VoImg Failed.\n");
}

// Counts the calls it serves.
struct CountingAdp : public VoImg::CFormatAdp {
    int nLoad = 0, nSave = 0;
    // Reports success without touching the image or looking for a file, so tests can load names
    // that do not exist on disk.
    bool loadFile(VoImg&, const string&) override { return ++nLoad, true; }
    bool saveFile(const VoImg&, const string&) const override { return false; }
};

} // namespace

TEST(ImgPng, SaveAndLoadRoundTripAndLogLines)
{
    const string sFile = votest::outPath("ctl_rt_3x2.png");
    TBytes px = rgbaPattern(3, 2);
    VoImg img(TSize(3, 2));
    // Writes the bytes straight into the buffer, so the file is compared with known data that did
    // not pass through setPx.
    img.getBuf().fill(px.data(), 0, px.size());

    votest::LogCapture cap;
    ASSERT_TRUE(img.saveFile(sFile));
    EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:INFO:Save VoImg [" + sFile + "]...\n", "ctl:INFO:Save VoImg Done.\n"}));

    // What is on disk is a PNG holding exactly these RGBA bytes.
    TBytes decoded;
    unsigned w = 0, h = 0;
    // Reading the file with lodepng directly checks the saver by itself; an error that saver and
    // loader shared would survive a plain round trip.
    ASSERT_EQ(lodepng::decode(decoded, w, h, sFile), 0u);
    EXPECT_EQ(decoded, px);

    // Without this the two lines of the save would still stand in front of those of the load.
    cap.clear();
    VoImg back;
    ASSERT_TRUE(back.loadFile(sFile));
    EXPECT_EQ(back.size(), TSize(3, 2));
    EXPECT_EQ(bytesOf(back), px);
    EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:INFO:Load VoImg [" + sFile + "]...\n",
                                                "ctl:INFO:Load VoImg Done.(size =[3,2]\n", "ctl:INFO:Load VoImg Done.\n"}));
    std::remove(sFile.c_str());
}

TEST(ImgPng, OtherColourTypesArriveAsRgba8)
{
    // One file name and one image serve all the formats here, so each load also has to replace the
    // size and pixels of the previous one.
    const string sFile = votest::outPath("ctl_grey.png");
    // Grey 8-bit: each value becomes (v, v, v, 255).
    TBytes grey = {0, 64, 200, 255};
    TBytes png;
    ASSERT_EQ(lodepng::encode(png, grey, 2, 2, LCT_GREY, 8), 0u);
    writeBytes(sFile, png);
    VoImg img;
    ASSERT_TRUE(img.loadFile(sFile));
    EXPECT_EQ(bytesOf(img), (std::vector<TByte>{0, 0, 0, 255, 64, 64, 64, 255, 200, 200, 200, 255, 255, 255, 255, 255}));

    // RGB 8-bit: opaque, and with a tRNS colour key, that colour transparent.
    const TBytes rgb = {10, 20, 30, 40, 50, 60, 10, 20, 31, 10, 20, 30};
    // The key is (10, 20, 30), the colour of the first and last pixel. The third, (10, 20, 31),
    // differs by one in blue and must stay opaque.
    for (bool hasKey : {false, true}) {
        lodepng::State rgbSt;
        rgbSt.info_raw.colortype = rgbSt.info_png.color.colortype = LCT_RGB;
        // Stops the encoder from choosing another colour type, so the file really is RGB and the
        // key is stored as given.
        rgbSt.encoder.auto_convert = 0;
        rgbSt.info_png.color.key_defined = hasKey ? 1 : 0;
        rgbSt.info_png.color.key_r = 10;
        rgbSt.info_png.color.key_g = 20;
        rgbSt.info_png.color.key_b = 30;
        // lodepng::encode appends to its output vector. Without clearing, the file would still
        // begin with the previous PNG.
        png.clear();
        ASSERT_EQ(lodepng::encode(png, rgb, 2, 2, rgbSt), 0u);
        writeBytes(sFile, png);
        ASSERT_TRUE(img.loadFile(sFile));
        const TByte a = hasKey ? 0 : 255;
        EXPECT_EQ(bytesOf(img), (std::vector<TByte>{10, 20, 30, a, 40, 50, 60, 255, 10, 20, 31, 255, 10, 20, 30, a}))
            << (hasKey ? "with a colour key" : "opaque");
    }

    // A larger RGB picture (odd sides): every pixel widened, none lost to
    // the widening in place.
    TBytes rgbBig = rgbaPattern(37, 11), rgbaWant = rgbBig;
    // Both vectors start as RGBA data. This one shrinks from 1628 to 1221 bytes and is then
    // refilled with the r, g, b of each pixel, while rgbaWant just has its alpha set to 255.
    rgbBig.resize(37 * 11 * 3);
    for (size_t i = 0; i < 37 * 11; i++) {
        for (size_t k = 0; k < 3; k++)
            rgbBig[i * 3 + k] = rgbaWant[i * 4 + k];
        rgbaWant[i * 4 + 3] = 255;
    }
    png.clear();
    ASSERT_EQ(lodepng::encode(png, rgbBig, 37, 11, LCT_RGB, 8), 0u);
    writeBytes(sFile, png);
    ASSERT_TRUE(img.loadFile(sFile));
    EXPECT_EQ(img.size(), TSize(37, 11));
    EXPECT_EQ(bytesOf(img), rgbaWant);

    // RGB 16-bit: the high byte of each channel, opaque.
    TBytes rgb16 = {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00};
    png.clear();
    ASSERT_EQ(lodepng::encode(png, rgb16, 1, 1, LCT_RGB, 16), 0u);
    writeBytes(sFile, png);
    ASSERT_TRUE(img.loadFile(sFile));
    EXPECT_EQ(img.size(), TSize(1, 1));
    EXPECT_EQ(bytesOf(img), (std::vector<TByte>{0x12, 0xAB, 0xFF, 255}));

    // Interlaced (Adam7), 16-bit RGBA: more inflated data than the picture.
    TBytes rgba = rgbaPattern(37, 11), rgba16;
    // Every byte c becomes a 16-bit sample with c on top and a different low byte. Taking the high
    // bytes gives rgba back; taking the low ones would not.
    for (unsigned char c : rgba)
        rgba16.insert(rgba16.end(), {c, (unsigned char)(c ^ 0x55)});
    lodepng::State st;
    st.info_raw.colortype = LCT_RGBA;
    st.info_raw.bitdepth = 16;
    st.info_png.color.colortype = LCT_RGBA;
    st.info_png.color.bitdepth = 16;
    st.encoder.auto_convert = 0;
    // The file inflates to 37 * 11 * 8 = 3256 bytes of samples plus the filter bytes of all
    // passes, against 1628 bytes in the image. A bound on inflated data has to leave room for such
    // valid files.
    st.info_png.interlace_method = 1;
    png.clear();
    ASSERT_EQ(lodepng::encode(png, rgba16, 37, 11, st), 0u);
    writeBytes(sFile, png);
    ASSERT_TRUE(img.loadFile(sFile));
    EXPECT_EQ(img.size(), TSize(37, 11));
    EXPECT_EQ(bytesOf(img), rgba);
    std::remove(sFile.c_str());
}

TEST(ImgPng, UpperCaseExtensionFindsThePngAdapter)
{
    const string sFile = votest::outPath("ctl_upper.PNG");
    VoImg img(TSize(1, 1));
    img.fillColor(TPixel(1, 2, 3, 4));
    // The same name goes through saving and loading, so both have to ignore the case of the
    // extension.
    ASSERT_TRUE(img.saveFile(sFile));
    VoImg back;
    EXPECT_TRUE(back.loadFile(sFile));
    EXPECT_EQ(bytesOf(back), (std::vector<TByte>{1, 2, 3, 4}));
    std::remove(sFile.c_str());
}

TEST(ImgFormat, UnknownFormatsAreRefusedWithTheirExtension)
{
    struct Case {
        string sFile, sExt;
    };
    // The extension is whatever follows the last dot, in lower case. A dot in a folder name counts
    // too, hence "v2/file", and a name without a dot yields an empty extension.
    const Case cases[] = {{"pic.gif", "gif"}, {"noextension", ""}, {"dir.v2/file", "v2/file"}, {"A.PSD", "psd"}};
    for (const Case& c : cases) {
        LoadResult r = loadFrom(c.sFile);
        EXPECT_FALSE(r.isOK);
        EXPECT_EQ(r.size, TSize(2, 2));
        EXPECT_EQ(r.bytes.size(), 16u);
        // With no adapter for the extension the call ends after two error lines. The "Load VoImg
        // Failed." summary seen for refused PNG files is not logged here.
        EXPECT_EQ(r.lines, (std::vector<string>{"ctl:INFO:Load VoImg [" + c.sFile + "]...\n",
                                               "ctl:ERROR:Fail to open file [" + c.sFile + "]\n",
                                               "ctl:ERROR:Image format not supported for '" + c.sExt + "'\n"}));
        votest::LogCapture cap;
        EXPECT_FALSE(VoImg(TSize(1, 1)).saveFile(c.sFile));
        EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:INFO:Save VoImg [" + c.sFile + "]...\n",
                                                   "ctl:ERROR:Fail to open file [" + c.sFile + "]\n",
                                                   "ctl:ERROR:Image format not supported for '" + c.sExt + "'\n"}));
    }
}

TEST(ImgFormat, ExtensionListsRegisterEachKeyAsWritten)
{
    auto pA = makeSp<CountingAdp>();
    auto pB = makeSp<CountingAdp>();
    // Adapters are registered for the class, not for one image: the img created further down finds
    // them.
    VoImg::addFormatAdp("jpg, jpeg;JPG", pA);
    VoImg::addFormatAdp("JPG", pB); // can never be found: lookups are lower case

    // A manager of its own holds nothing but the keys added here, so its key list can be compared
    // as a whole.
    CExtFormatAdpMng mng;
    mng.addAdp(" a,b;;c\td ", pA);
    std::vector<string> keys;
    mng.m_map.getKeys(keys);
    // Commas, semicolons, spaces and tabs separate the keys, and the empty pieces between them add
    // no key.
    EXPECT_EQ(keys, (std::vector<string>{"a", "b", "c", "d"}));
    // lookup compares the key exactly as given. That "x.JPG" still reaches pA below means its
    // extension is turned to lower case before the lookup.
    EXPECT_FALSE(mng.lookup("A"));

    votest::LogCapture cap;
    VoImg img;
    EXPECT_TRUE(img.loadFile("x.JPG"));
    EXPECT_TRUE(img.loadFile("y.jpeg"));
    EXPECT_EQ(pA->nLoad, 2);
    EXPECT_EQ(pB->nLoad, 0);
    EXPECT_EQ(cap.count("ctl:INFO:Load VoImg Done.\n"), 2u);

    // The base adapter serves nothing.
    cap.clear();
    VoImg::addFormatAdp("base", makeSp<VoImg::CFormatAdp>());
    // The adapter is found, so the summary line appears, but there is no error line because the
    // base class fails without giving a reason.
    EXPECT_FALSE(img.loadFile("z.base"));
    EXPECT_FALSE(img.saveFile("z.base"));
    EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:INFO:Load VoImg [z.base]...\n", "ctl:INFO:Load VoImg Failed.\n",
                                               "ctl:INFO:Save VoImg [z.base]...\n", "ctl:INFO:Save VoImg Failed.\n"}));
}

TEST(ImgPngBad, MissingAndEmptyFiles)
{
    const string sMissing = votest::outPath("ctl_missing.png");
    // A file that cannot be opened is reported with the same text as one without any bytes, the
    // decoder's answer to empty input.
    expectRefused(loadFrom(sMissing), sMissing, decoderText(TBytes()));

    const string sEmpty = votest::outPath("ctl_empty.png");
    writeBytes(sEmpty, TBytes());
    expectRefused(loadFrom(sEmpty), sEmpty, decoderText(TBytes()));

    // A folder named like a PNG.
    const string sDir = votest::outPath("ctl_folder.png");
    std::filesystem::create_directories(sDir);
    // The empty reason leaves the wording open; the error prefix, the summary and the unchanged
    // picture are still checked.
    expectRefused(loadFrom(sDir), sDir, "");
    std::remove(sEmpty.c_str());
}

TEST(ImgPngBad, TruncatedFiles)
{
    const string sFile = votest::outPath("ctl_truncated.png");
    TBytes png = encodeRgba(rgbaPattern(8, 8), 8, 8);
    // The cuts follow the file structure: 8 ends the signature, 29 the header data and 33 the
    // header CRC. Taking 12 bytes off the end removes the whole IEND chunk, and taking 1 damages
    // just its CRC.
    const size_t cuts[] = {1, 7, 8, 16, 29, 33, chunkPos(png, "IDAT") + 10, png.size() / 2, png.size() - 12, png.size() - 1};
    for (size_t n : cuts) {
        TBytes cut(png.begin(), png.begin() + (std::ptrdiff_t)n);
        writeBytes(sFile, cut);
        SCOPED_TRACE("cut at " + v2s(n));
        expectRefused(loadFrom(sFile), sFile, decoderText(cut));
    }
    std::remove(sFile.c_str());
}

TEST(ImgPngBad, CorruptedFiles)
{
    const string sFile = votest::outPath("ctl_corrupt.png");
    TBytes png = encodeRgba(rgbaPattern(8, 8), 8, 8);
    size_t iHdr = chunkPos(png, "IHDR"), iDat = chunkPos(png, "IDAT");

    std::vector<std::pair<string, TBytes>> bad;
    // Damage is applied to copies, so an entry has one fault, with its CRC either left stale or
    // made valid again.
    TBytes sig = png;
    sig[1] ^= 0xFF; // signature
    bad.push_back({"signature", sig});
    TBytes hdr = png;
    // The 8 bytes of length and type come first, then width (4), height (4) and bit depth (1), so
    // the colour type is data byte 9. PNG defines no type 7.
    hdr[iHdr + 8 + 9] = 7; // IHDR colour type 7 (CRC now wrong)
    bad.push_back({"header crc", hdr});
    TBytes hdrCrc = hdr;
    lodepng_chunk_generate_crc(hdrCrc.data() + iHdr); // ... and with a valid CRC
    bad.push_back({"colour type", hdrCrc});
    TBytes dat = png;
    // Starts 10 bytes in, behind length, type and the 2-byte zlib header, so the compressed data
    // itself is hit. XOR with a non-zero value changes each of the eight bytes.
    for (size_t i = iDat + 10; i < iDat + 18; i++)
        dat[i] ^= 0x5A; // deflate stream
    bad.push_back({"data crc", dat});
    TBytes datCrc = dat;
    lodepng_chunk_generate_crc(datCrc.data() + iDat);
    bad.push_back({"data", datCrc});
    TBytes len = png;
    putU32(len, iDat, 0x7FFFFFF0u); // chunk length far past the end
    bad.push_back({"chunk length", len});

    for (const auto& b : bad) {
        SCOPED_TRACE(b.first);
        writeBytes(sFile, b.second);
        expectRefused(loadFrom(sFile), sFile, decoderText(b.second));
    }
    std::remove(sFile.c_str());
}

TEST(ImgPngBad, OversizedPicturesAreRefusedBeforeDecoding)
{
    const string sFile = votest::outPath("ctl_huge.png");
    struct Case {
        unsigned w, h;
    };
    // Petabytes; one side over 16384; 16384 x 4097 is just over 256 MiB of RGBA.
    const Case cases[] = {{0x7FFFFFFFu, 0x7FFFFFFFu}, {16385, 1}, {1, 16385}, {16384, 4097}};
    // 16384 * 4097 * 4 is 268500992 bytes, 65536 over 256 MiB, though neither side is above 16384.
    // That case can only be caught by the limit on the total.
    for (const Case& c : cases) {
        writeBytes(sFile, pngClaiming(c.w, c.h));
        SCOPED_TRACE(v2s(c.w) + "x" + v2s(c.h));
        expectRefused(loadFrom(sFile), sFile,
                      "image too large [" + v2s(c.w) + "x" + v2s(c.h) +
                          "], limit is 16384 pixels per side and 256 MiB of RGBA");
    }
    // Within the limits the header is accepted and the short pixel data is
    // what fails.
    TBytes atCap = pngClaiming(64, 64);
    writeBytes(sFile, atCap);
    expectRefused(loadFrom(sFile), sFile, decoderText(atCap));
    std::remove(sFile.c_str());
}

TEST(ImgPngBad, InflatedDataIsBoundedByThePictureSize)
{
    // A 1x1 picture whose pixel data inflates to 4 MiB: refused once the
    // inflated data passes what the picture needs.
    TBytes zeros(4u << 20, 0), z;
    unsigned char* pz = nullptr;
    size_t nz = 0;
    LodePNGCompressSettings cs;
    lodepng_compress_settings_init(&cs);
    ASSERT_EQ(lodepng_zlib_compress(&pz, &nz, zeros.data(), zeros.size(), &cs), 0u);
    z.assign(pz, pz + nz);
    // The C functions of lodepng hand over a malloc'ed buffer; it is copied into z and has to be
    // released with free.
    free(pz);

    TBytes png = encodeRgba(TBytes{1, 2, 3, 4}, 1, 1);
    size_t iDat = chunkPos(png, "IDAT");
    // 12 covers the length, type and CRC fields around the chunk data. Whatever follows the old
    // IDAT is kept and put back behind the new one, so the file still ends properly.
    size_t iDatEnd = iDat + 12 + lodepng_chunk_length(png.data() + iDat);
    TBytes tail(png.begin() + (std::ptrdiff_t)iDatEnd, png.end());
    png.resize(iDat);
    unsigned char* pOut = nullptr;
    size_t nOut = 0;
    // Writes a complete chunk with matching length and CRC, which leaves the amount of inflated
    // data as the fault to be found.
    ASSERT_EQ(lodepng_chunk_create(&pOut, &nOut, (unsigned)z.size(), "IDAT", z.data()), 0u);
    png.insert(png.end(), pOut, pOut + nOut);
    free(pOut);
    png.insert(png.end(), tail.begin(), tail.end());

    const string sFile = votest::outPath("ctl_bomb.png");
    writeBytes(sFile, png);
    expectRefused(loadFrom(sFile), sFile, lodepng_error_text(109));
    std::remove(sFile.c_str());
}

TEST(ImgPngBad, RandomDamageNeverBreaksTheImage)
{
    const string sFile = votest::outPath("ctl_fuzz.png");
    TBytes png = encodeRgba(rgbaPattern(5, 3), 5, 3);
    // The fixed seed makes repeated runs of the same build damage the file in the same way, so a
    // reported iteration can be reproduced.
    std::mt19937 rng(1234);
    for (int iter = 0; iter < 300; iter++) {
        TBytes d = png;
        // One to four bytes are hit per round. The XOR value lies in 1..255, so a single hit does
        // change its byte.
        int nFlips = 1 + (int)(rng() % 4);
        for (int k = 0; k < nFlips; k++)
            d[rng() % d.size()] ^= (unsigned char)(1 + rng() % 255);
        // Every third file is also cut to a random length from 0 up to one byte less than the full
        // size.
        if (iter % 3 == 0)
            d.resize(rng() % d.size());
        writeBytes(sFile, d);
        VoImg img(TSize(2, 2));
        votest::LogCapture cap;
        // The result is not asserted, because some damage may still decode. What must hold either
        // way is checked below.
        bool isOK = img.loadFile(sFile);
        // Loaded or not, size and buffer agree and the summary line says which.
        size_t w = (size_t)img.size().w, h = (size_t)img.size().h;
        EXPECT_EQ(img.getBuf().size(), w * h * 4) << "iteration " << iter;
        EXPECT_EQ(cap.count(isOK ? "Load VoImg Done.\n" : "Load VoImg Failed.\n"), 1u) << "iteration " << iter;
    }
    std::remove(sFile.c_str());
}

TEST(ImgPngSave, FailuresAreReported)
{
    // A folder that does not exist.
    const string sFile = votest::outPath("no-such-dir/out.png");
    VoImg img(TSize(2, 2));
    img.fillColor(TPixel(1, 2, 3, 4));
    votest::LogCapture cap;
    EXPECT_FALSE(img.saveFile(sFile));
    TBytes any{1};
    // The expected reason comes from letting lodepng fail on the same path, so the test does not
    // depend on the text of one particular error.
    EXPECT_EQ(cap.lines(), (std::vector<string>{"ctl:INFO:Save VoImg [" + sFile + "]...\n",
                                               "ctl:ERROR:Save VoImg Failed: --" + string(lodepng_error_text(lodepng::save_file(any, sFile))) + "\n",
                                               "ctl:INFO:Save VoImg Failed.\n"}));

    // Pictures without pixels would make files no decoder reads.
    for (const TSize& sz : {TSize(0, 0), TSize(3, 0)}) {
        cap.clear();
        const string sOut = votest::outPath("ctl_empty_out.png");
        // Removes a leftover from an earlier run; otherwise the check that no file was written
        // would prove nothing.
        std::remove(sOut.c_str());
        EXPECT_FALSE(VoImg(sz).saveFile(sOut));
        EXPECT_EQ(cap.count("ctl:ERROR:Save VoImg Failed: --image size [" + v2s2d(sz) + "] out of range\n"), 1u);
        EXPECT_EQ(cap.count("ctl:INFO:Save VoImg Failed.\n"), 1u);
        EXPECT_FALSE(std::ifstream(sOut).is_open());
    }

    // A picture whose resize failed keeps its size but has no pixels.
    cap.clear();
    VoImg broken(TSize(2, 2));
    // After this the size still says 2 x 2 but the buffer is empty. The size itself is in range,
    // so the saver has to compare it with the bytes present before encoding.
    EXPECT_FALSE(broken.setSize(TSize(-1, 1)));
    EXPECT_FALSE(broken.saveFile(votest::outPath("ctl_broken.png")));
    EXPECT_EQ(cap.count("ctl:ERROR:Save VoImg Failed: --the picture has no pixels for its size\n"), 1u);

    // Sides beyond what can be loaded back are refused.
    cap.clear();
    VoImg wide(TSize(20000, 0));
    EXPECT_FALSE(wide.saveFile(votest::outPath("ctl_wide.png")));
    EXPECT_EQ(cap.count("ctl:ERROR:Save VoImg Failed: --image size [20000,0] out of range\n"), 1u);
}
