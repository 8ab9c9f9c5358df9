// JPEG, BMP and TGA reading: exact pixels from hand-made files, JPEG
// baseline and progressive, the JPEG table check, and files refused before
// decoding (the picture is left as it was).
#include "ctl/ctlImgStb.h"
#include "ctl/ctlJpegCheck.h"

#include "BadImageFiles.h"
#include "CtlTestPaths.h"
#include "LogCapture.h"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace ctl;
using std::string;
using Bytes = std::vector<unsigned char>;
using Px = std::array<unsigned char, 4>; // r, g, b, a

namespace {

// Returns the full path, so a call can stand directly inside loadFile(). The stream is closed when
// the function returns, which means the data is on disk before the loader opens it. An existing
// file of that name is replaced.
string writeFile(const string& sName, const Bytes& b)
{
    const string sPath = votest::outPath(sName);
    std::ofstream f(sPath, std::ios::binary | std::ios::trunc);
    f.write((const char*)b.data(), (std::streamsize)b.size());
    return sPath;
}

// Low byte first, as BMP and TGA store numbers: 20000 = 0x4E20 is written as 0x20, 0x4E. Bits
// above the lower 16 are dropped.
void put16le(Bytes& b, unsigned v) { b.insert(b.end(), {(unsigned char)v, (unsigned char)(v >> 8)}); }
void put32le(Bytes& b, unsigned v)
{
    put16le(b, v & 0xFFFF);
    put16le(b, v >> 16);
}

// A 24-bit BMP: rows stored bottom first, BGR, each row padded to 4 bytes.
Bytes bmp24(unsigned w, unsigned h, const std::vector<Px>& px)
{
    // Rounds up to a multiple of 4: for w = 2, (6 + 3) & ~3 = 8, so two padding bytes follow the 6
    // colour bytes.
    const unsigned rowBytes = (w * 3 + 3) & ~3u;
    Bytes b = {'B', 'M'};
    // 54 is the 14-byte file header plus the 40-byte info header. It is the offset of the pixel
    // data too, written two fields later.
    put32le(b, 54 + rowBytes * h);
    put32le(b, 0);
    put32le(b, 54);
    put32le(b, 40);
    put32le(b, w);
    put32le(b, h);
    put16le(b, 1);
    put16le(b, 24);
    // Six more 32-bit header fields, zero except for the second, which is the size of the pixel
    // data.
    for (int i = 0; i < 6; i++)
        put32le(b, i == 1 ? rowBytes * h : 0);
    // The decrement happens inside the test, so the unsigned y runs from h - 1 down to 0 and the
    // loop ends without wrapping.
    for (unsigned y = h; y-- > 0;) {
        for (unsigned x = 0; x < w; x++) {
            // An empty px gives black pixels, enough for tests that are about the header.
            const Px p = px.empty() ? Px{0, 0, 0, 0} : px[y * w + x];
            b.insert(b.end(), {p[2], p[1], p[0]});
        }
        b.insert(b.end(), rowBytes - w * 3, 0);
    }
    return b;
}

// An uncompressed 32-bit TGA, rows bottom first (the format's default), BGRA.
Bytes tga32(unsigned w, unsigned h, const std::vector<Px>& px)
{
    // The 2 marks uncompressed true colour. Together with width, height and the two bytes 32 (bits
    // per pixel) and 8 (alpha bits) this makes the 18-byte header.
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16le(b, w);
    put16le(b, h);
    b.insert(b.end(), {32, 8});
    for (unsigned y = h; y-- > 0;)
        for (unsigned x = 0; x < w; x++)
            b.insert(b.end(), {px[y * w + x][2], px[y * w + x][1], px[y * w + x][0], px[y * w + x][3]});
    return b;
}

// Segments of a tiny progressive JPEG: 8 x 8 grey, one DC scan whose only
// Huffman code ("0") stands for a DC difference of 8 bits; the value 128
// (with quantiser 1) makes every pixel 128 + 128 / 8 = 144.
const Bytes K_soi = {0xFF, 0xD8};
Bytes dqtAllOnes()
{
    // The length 0x43 = 67 counts itself (2), the table id (1) and 64 entries. Entries of 1 leave
    // the coefficients unscaled.
    Bytes b = {0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);
    return b;
}
const Bytes K_sof2 = {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00};
// Length 0x14 = 20: the field itself, the class and id byte, 16 counts and one symbol. One code of
// length 1 is declared, and its symbol 8 announces 8 more bits.
const Bytes K_dhtDc = {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08};
// The last two bytes are picture data: 0x40 0x7F is the code 0, then 10000000 = 128, then seven 1
// bits as padding.
const Bytes K_sosDc = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x7F};
const Bytes K_eoi = {0xFF, 0xD9};

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes b;
    for (const Bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

// A DHT segment declaring 16 x 17 = 272 codes, more than a table holds.
Bytes dhtTooManyCodes()
{
    // The length 0x0123 = 291 equals 2 + 1 + 16 + 272, so the segment is consistent in itself and
    // the number of codes is its one fault.
    Bytes b = {0xFF, 0xC4, 0x01, 0x23, 0x00};
    b.insert(b.end(), 16, 17);
    b.insert(b.end(), 272, 0x01);
    return b;
}

std::vector<Px> pixelsOf(VoImg& img)
{
    std::vector<Px> v;
    const BinBuf& buf = img.getBuf();
    // Testing i + 3 instead of size() - 3 avoids an unsigned underflow on an empty buffer, which
    // gives an empty list.
    for (size_t i = 0; i + 3 < buf.size(); i += 4)
        v.push_back(Px{buf[i], buf[i + 1], buf[i + 2], buf[i + 3]});
    return v;
}

const std::vector<Px> K_px4 = {Px{255, 0, 0, 255}, Px{0, 255, 0, 255}, Px{0, 0, 255, 255}, Px{10, 20, 30, 255}};

} // namespace

TEST(ImgStb, BmpAndTgaGiveExactPixelsRowsTopFirst)
{
    // The alpha values differ, and the blue pixel has alpha 0: its colour must come back unchanged
    // rather than multiplied by alpha.
    const std::vector<Px> px4a = {Px{255, 0, 0, 128}, Px{0, 255, 0, 255}, Px{0, 0, 255, 0}, Px{10, 20, 30, 40}};
    struct {
        string sName;
        Bytes bytes;
        std::vector<Px> want;
    } cases[] = {
        {"ctl_stb_2x2.bmp", bmp24(2, 2, K_px4), K_px4},
        {"ctl_stb_2x2.BMP", bmp24(2, 2, K_px4), K_px4},
        {"ctl_stb_2x2.tga", tga32(2, 2, px4a), px4a},
    };
    for (auto& c : cases) {
        votest::LogCapture log;
        VoImg img;
        ASSERT_TRUE(img.loadFile(writeFile(c.sName, c.bytes))) << log.text();
        EXPECT_EQ(TSize(2, 2), img.size());
        EXPECT_EQ(c.want, pixelsOf(img)) << c.sName;
        EXPECT_TRUE(log.has("ctl:INFO:Load VoImg Done.(size =[2,2]\n"));
    }
}

TEST(ImgStb, JpegBaselineFromAnEncoder)
{
    // Four flat 8 x 8 quadrants: a baseline encoder keeps flat blocks
    // within a few steps.
    const unsigned w = 16, h = 16;
    std::vector<unsigned char> rgb(w * h * 3);
    for (unsigned y = 0; y < h; y++)
        for (unsigned x = 0; x < w; x++) {
            // (y / 8) * 2 + x / 8 is the quadrant: x = 3, y = 9 gives 2, the lower left one.
            for (unsigned k = 0; k < 3; k++)
                rgb[(y * w + x) * 3 + k] = K_px4[(y / 8) * 2 + x / 8][k];
        }
    const string sFile = votest::outPath("ctl_stb_quad.jpg");
    ASSERT_TRUE(stbi_write_jpg(sFile.c_str(), (int)w, (int)h, 3, rgb.data(), 100));
    VoImg img;
    ASSERT_TRUE(img.loadFile(sFile));
    ASSERT_EQ(TSize(16, 16), img.size());
    const auto px = pixelsOf(img);
    for (unsigned q = 0; q < 4; q++) {
        // Takes a pixel near the middle of the quadrant: for q = 3, (8 + 4) * 16 + 8 + 4 = 204.
        const Px& got = px[((q / 2) * 8 + 4) * w + (q % 2) * 8 + 4];
        for (unsigned k = 0; k < 3; k++)
            EXPECT_NEAR(K_px4[q][k], got[k], 8) << q;
        EXPECT_EQ(255, got[3]);
    }
}

TEST(ImgStb, JpegProgressive)
{
    const Bytes jpg = cat({K_soi, dqtAllOnes(), K_sof2, K_dhtDc, K_sosDc, K_eoi});
    // An empty string means the check found nothing wrong, so the table check must also accept a
    // valid progressive file.
    EXPECT_EQ("", jpegCheck(jpg.data(), jpg.size()));
    VoImg img;
    ASSERT_TRUE(img.loadFile(writeFile("ctl_stb_prog.jpeg", jpg)));
    ASSERT_EQ(TSize(8, 8), img.size());
    for (const Px& p : pixelsOf(img)) {
        EXPECT_NEAR(144, p[0], 1);
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[0], p[2]);
        EXPECT_EQ(255, p[3]);
    }
}

TEST(ImgStb, JpegHuffmanTableFaultsAreRefusedBeforeDecoding)
{
    const string sTooMany = "Load VoImg Failed: --JPEG header: bad Huffman table (272 codes)";
    const string sUndefined = "Load VoImg Failed: --JPEG header: bad Huffman table (a scan uses one the file does not define)";
    // The bad table stands before the frame, behind a finished scan or after stray bytes, so the
    // check cannot stop at the first scan. The last case defines table 0 as an AC table (0x10),
    // which does not serve a DC scan.
    struct {
        const char* sWhat;
        Bytes bytes;
        string sMsg;
    } cases[] = {
        {"too many codes", cat({K_soi, dhtTooManyCodes(), dqtAllOnes(), K_sof2, K_dhtDc, K_sosDc, K_eoi}), sTooMany},
        {"too many codes after a scan", cat({K_soi, dqtAllOnes(), K_sof2, K_dhtDc, K_sosDc, dhtTooManyCodes(), K_eoi}), sTooMany},
        {"behind fill bytes and stray bytes", cat({K_soi, {0x00, 0x17, 0xFF, 0xFF}, dhtTooManyCodes(), K_eoi}), sTooMany},
        {"scan without its table", cat({K_soi, dqtAllOnes(), K_sof2, K_sosDc, K_eoi}), sUndefined},
        {"table of the other class", cat({K_soi, dqtAllOnes(), K_sof2, {0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08}, K_sosDc, K_eoi}), sUndefined},
    };
    for (auto& c : cases) {
        votest::LogCapture log;
        VoImg img(TSize(1, 1));
        img.fillColor(VoImg::TPixel(1, 2, 3, 4));
        EXPECT_FALSE(img.loadFile(writeFile("ctl_stb_bad.jpg", c.bytes))) << c.sWhat;
        // The complete line must appear exactly once, which shows that the refusal came from the
        // table check and was not reported again by the decoder.
        EXPECT_EQ(1u, log.count("ctl:ERROR:" + c.sMsg + "\n")) << c.sWhat << "\n" << log.text();
        EXPECT_EQ(TSize(1, 1), img.size());
        EXPECT_EQ((std::vector<Px>{Px{1, 2, 3, 4}}), pixelsOf(img));
    }
}

TEST(ImgStb, BrokenOrOversizedFilesAreRefused)
{
    Bytes huge = bmp24(1, 1, {});
    // The width is at offset 14 + 4 = 18, low byte first. The pixel data stays that of one pixel,
    // so the size has to be judged from the header.
    huge[18] = 0x20, huge[19] = 0x4E; // width 20000
    Bytes flat = bmp24(3, 1, {});
    flat[22] = 0; // height 0: the decoder would hand back a picture without pixels
    Bytes truncated = cat({K_soi, dqtAllOnes(), K_sof2});
    struct {
        const char* sName;
        Bytes bytes;
        string sMsg;
    } cases[] = {
        {"ctl_stb_huge.bmp", huge, "Load VoImg Failed: --image too large [20000x1], limit is 16384 pixels per side"},
        {"ctl_stb_empty.tga", {}, "Load VoImg Failed: --empty file"},
        {"ctl_stb_flat.bmp", flat, "Load VoImg Failed: --empty picture [3x0]"},
        {"ctl_stb_text.jpg", {'h', 'e', 'l', 'l', 'o'}, "Load VoImg Failed: --not a readable JPEG, BMP or TGA file ("},
        {"ctl_stb_cut.jpg", truncated, "Load VoImg Failed: --"},
    };
    for (auto& c : cases) {
        votest::LogCapture log;
        VoImg img(TSize(1, 1));
        EXPECT_FALSE(img.loadFile(writeFile(c.sName, c.bytes))) << c.sName;
        // The text is searched without a line end, so an expected message that stops at "(" or
        // "--" accepts whatever reason follows.
        EXPECT_TRUE(log.has("ctl:ERROR:" + c.sMsg)) << c.sName << "\n" << log.text();
        EXPECT_TRUE(log.has("ctl:INFO:Load VoImg Failed.\n"));
        EXPECT_EQ(TSize(1, 1), img.size());
    }
    votest::LogCapture log;
    VoImg img;
    EXPECT_FALSE(img.loadFile(votest::outPath("ctl_stb_missing.jpg")));
    EXPECT_TRUE(log.has("ctl:ERROR:Load VoImg Failed: --cannot open the file\n"));
}

TEST(ImgStb, EachFailureReportsItsOwnReason)
{
    // The decoder keeps the reason of the last failure per thread and
    // records none on some paths: the JPEG below must not be reported with
    // the reason of the text file refused before it, nor crash the reader.
    const string sText = writeFile("ctl_stb_reason.jpg", {'h', 'e', 'l', 'l', 'o'});
    const string sJpeg = writeFile("ctl_stb_noreason.jpg", votest::jpegFailsWithoutReason());
    // The second round puts the text file behind the JPEG as well, so a reason left over in either
    // direction would be noticed.
    for (int round = 0; round < 2; round++) {
        votest::LogCapture log;
        VoImg img(TSize(1, 1));
        EXPECT_FALSE(img.loadFile(sText));
        ASSERT_EQ(1u, log.count("ctl:ERROR:")) << log.text();
        // The decoder does give a reason for the text file, so the fallback wording must not
        // replace it.
        EXPECT_FALSE(log.has("unknown decoder error")) << log.text();
        log.clear();
        EXPECT_FALSE(img.loadFile(sJpeg));
        EXPECT_EQ(1u, log.count("ctl:ERROR:")) << log.text();
        EXPECT_EQ(1u, log.count(votest::jpegFailsWithoutReasonLine())) << log.text();
        EXPECT_EQ(TSize(1, 1), img.size());
    }
}

TEST(ImgStb, SavingTheseFormatsIsRefused)
{
    votest::LogCapture log;
    VoImg img(TSize(2, 2));
    const string sFile = votest::outPath("ctl_stb_save.JPG");
    // A file left by an earlier run would make the last check fail although nothing was saved.
    std::remove(sFile.c_str());
    EXPECT_FALSE(img.saveFile(sFile));
    // The name ends in "JPG" but the message says 'jpg': the extension is reported in the
    // lower-case form used for the lookup.
    EXPECT_TRUE(log.has("ctl:ERROR:Save VoImg Failed: --saving is not supported for 'jpg' files\n"));
    EXPECT_FALSE(std::ifstream(sFile).good());
}
