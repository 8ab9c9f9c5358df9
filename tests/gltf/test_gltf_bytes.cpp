// URIs, GLB containers and buffers of glTF documents: what each reads, and
// the faults (path and reason) of what it refuses.
#include "GltfTestBytes.h"

#include "Vo3d/gltf/VoGltfGlb.h"
#include "Vo3d/gltf/VoGltfUri.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Vo3d::gltf;
using namespace gltftest;
using std::string;

namespace {


//--------------------------------------------------------------------------
// Data URIs
//--------------------------------------------------------------------------

TEST(GltfDataUri, TellsDataUris)
{
    // The leading "data:" decides, in either letter case and whatever follows it. A bare "data"
    // lacks the colon, and "mydata:" shows that the word has to stand at the very start.
    EXPECT_TRUE(isDataUri("data:application/octet-stream;base64,AA=="));
    EXPECT_TRUE(isDataUri("DATA:;base64,"));
    EXPECT_FALSE(isDataUri("data"));
    EXPECT_FALSE(isDataUri("mydata:;base64,"));
    EXPECT_FALSE(isDataUri("buffer.bin"));
    EXPECT_FALSE(isDataUri(""));
}

// Base64 strings from RFC 4648's test vectors; "/+8A" is 111111 111110
// 111100 000000 = FF EF 00.
TEST(GltfDataUri, DecodesBase64)
{
    // The mime expected is the text between "data:" and the first ";", without parameters:
    // "text/plain;charset=utf-8" gives "text/plain", and nothing before the ";" gives an empty
    // string.
    struct TCase {
        string uri;
        string mime;
        std::vector<uint8_t> bytes;
    };
    // The first three rows cover each padding length: 8 digits with no "=" give 6 bytes, one "="
    // gives 5, two give 4. The last row has no digits after the comma, which is a valid empty
    // buffer and not an error.
    const TCase cases[] = {
        {"data:application/octet-stream;base64,Zm9vYmFy", "application/octet-stream", bytesOf("foobar")},
        {"data:application/octet-stream;base64,Zm9vYmE=", "application/octet-stream", bytesOf("fooba")},
        {"data:image/png;base64,Zm9vYg==", "image/png", bytesOf("foob")},
        {"data:application/gltf-buffer;base64,Zg==", "application/gltf-buffer", bytesOf("f")},
        {"data:;base64,Zm8=", "", bytesOf("fo")},
        {"data:text/plain;charset=utf-8;base64,Zm9v", "text/plain", bytesOf("foo")},
        {"DATA:application/octet-stream;BASE64,/+8A", "application/octet-stream", {0xFF, 0xEF, 0x00}},
        {"data:application/octet-stream;base64,", "application/octet-stream", {}},
    };
    for (const TCase& c : cases) {
        // The vector starts with two stale bytes, so a decoder that appended to its output, or
        // left it alone for empty data, would fail the comparison below.
        std::vector<uint8_t> out{1, 2};
        string sMime, sWhy;
        EXPECT_TRUE(decodeDataUri(c.uri, out, sMime, sWhy)) << c.uri << ": " << sWhy;
        EXPECT_EQ(out, c.bytes) << c.uri;
        EXPECT_EQ(sMime, c.mime) << c.uri;
    }
}

TEST(GltfDataUri, RefusesBadData)
{
    struct TCase {
        string uri;
        string why; // part of the reason
    };
    // The length is judged on its own: 3 or 5 characters give the "groups of 4" reason. Each row
    // that expects "character" has 4 or 8 characters after the comma, so it passes the length rule
    // and reaches the check of the digits and of where "=" may stand.
    const TCase cases[] = {
        {"data:application/octet-stream,Zm9v", "base64"},        // plain data
        {"data:application/octet-stream;base64", "','"},         // no data at all
        {"data:;base64,Zm9", "groups of 4"},                     // unpadded
        {"data:;base64,Zm9vY", "groups of 4"},                   //
        {"data:;base64,Zm9!", "character"},                      // not a digit
        {"data:;base64,Zm 9", "character"},                      // white space
        {"data:;base64,Zm9v%3D%3D", "groups of 4"},              // escapes are not decoded
        {"data:;base64,Z===", "character"},                      // three "="
        {"data:;base64,====", "character"},                      //
        {"data:;base64,Zg==Zg==", "character"},                  // "=" inside
        {"data:;base64,Z=g=", "character"},                      //
        {"buffer.bin", "not a data"},                            //
    };
    for (const TCase& c : cases) {
        std::vector<uint8_t> out{1, 2};
        string sMime, sWhy;
        EXPECT_FALSE(decodeDataUri(c.uri, out, sMime, sWhy)) << c.uri;
        EXPECT_NE(sWhy.find(c.why), string::npos) << c.uri << ": " << sWhy;
        // A refusal also clears the output, so a caller that ignores the result finds no bytes,
        // neither old ones nor a half-decoded start.
        EXPECT_TRUE(out.empty()) << c.uri;
    }
}

//--------------------------------------------------------------------------
// File URIs
//--------------------------------------------------------------------------

TEST(GltfFileUri, ResolvesInsideTheFolder)
{
    struct TCase {
        string uri, folder, path;
    };
    // The folder is put in front as given, so it carries its own trailing slash. Segments are
    // resolved one by one: in "a/b/../../c/d.bin" the two ".." take away b and then a, which
    // leaves "c/d.bin". Backslashes count as separators even when written as %5C, so percent
    // escapes have to be decoded before the path is split.
    const TCase cases[] = {
        {"b.bin", "models/", "models/b.bin"},
        {"b.bin", "", "b.bin"},
        {"my%20file.bin", "m/", "m/my file.bin"},
        {"grande_sph%C3%A8re.png", "", "grande_sph\xC3\xA8re.png"},
        {"a/../b.bin", "m/", "m/b.bin"},
        {"./a//b.bin", "m/", "m/a/b.bin"},
        {"a/b/../../c/d.bin", "", "c/d.bin"},
        {"sub\\x.bin", "m/", "m/sub/x.bin"},
        {"sub%5Cx.bin", "m/", "m/sub/x.bin"},
        {"a/b:c.bin", "", "a/b:c.bin"}, // a colon past the first segment is a name
    };
    for (const TCase& c : cases) {
        // The old text shows that the path is replaced, not added to.
        string sPath = "old", sWhy;
        EXPECT_TRUE(resolveFileUri(c.uri, c.folder, sPath, sWhy)) << c.uri << ": " << sWhy;
        EXPECT_EQ(sPath, c.path) << c.uri;
    }
}

// Each URI is resolved against "m/" and has to fail for the stated reason, not just fail: a row
// refused by the wrong check would hide that its own check no longer works.
TEST(GltfFileUri, RefusesEscapes)
{
    struct TCase {
        string uri;
        string why; // part of the reason
    };
    // The rows with %2F, %43%3A and %2E%2E repeat the absolute, scheme and folder cases in escaped
    // form, so those checks have to see the decoded text. "a/../../b" goes one folder in and two
    // out, so it leaves, while "a/.." stays inside but names no file. The raw NUL row passes its
    // length of 7, because a string built from the literal alone would end at the NUL and be just
    // "a".
    const TCase cases[] = {
        {"", "empty"},
        {"/etc/passwd", "absolute"},
        {"\\x.bin", "absolute"},
        {"\\\\server\\share\\x.bin", "absolute"},
        {"%2Fetc/passwd", "absolute"},
        {"http://example.com/x.bin", "scheme"},
        {"file:///x.bin", "scheme"},
        {"C:/x.bin", "scheme"},
        {"C:\\x.bin", "scheme"},
        {"c:x.bin", "scheme"},
        {"%43%3A/x.bin", "scheme"},
        {"../b.bin", "folder"},
        {"..\\b.bin", "folder"},
        {"a/../../b", "folder"},
        {"./../b", "folder"},
        {"%2E%2E/b.bin", "folder"},
        {"a/..", "no file"},
        {".", "no file"},
        {"a%2", "percent"},
        {"a%zz.bin", "percent"},
        {"a%", "percent"},
        {"a%00b.bin", "NUL"},
        {string("a\0b.bin", 7), "NUL"},
        {"x.bin?v=1", "query"},
        {"x.bin#part", "query"},
    };
    for (const TCase& c : cases) {
        string sPath = "old", sWhy;
        EXPECT_FALSE(resolveFileUri(c.uri, "m/", sPath, sWhy)) << c.uri << " gave " << sPath;
        EXPECT_NE(sWhy.find(c.why), string::npos) << c.uri << ": " << sWhy;
    }
}

//--------------------------------------------------------------------------
// GLB
//--------------------------------------------------------------------------

constexpr uint32_t K_json = 0x4E4F534A;
constexpr uint32_t K_bin = 0x004E4942;

// The chunk's length field is not kept here: glbFile() writes the size of data as it is, with no
// padding, so a test that wants aligned chunks pads the data itself.
struct TChunk {
    uint32_t type;
    CBytes data;
};

// A GLB file: header (length: the file's unless given) then the chunks.
CBytes glbFile(const std::vector<TChunk>& chunks, uint32_t version = 2, int64_t length = -1)
{
    // The chunks are put together first because the header, which comes before them, states the
    // total size. One chunk of 4 bytes makes 12 + 8 + 4 = 24, the number used by the cases with a
    // wrong length below.
    CBytes body;
    for (const TChunk& c : chunks)
        body.u32((uint32_t)c.data.size()).u32(c.type).bytes(c.data);
    CBytes f;
    // A negative length means "use the real size". The parameter is 64-bit so that -1 stays apart
    // from every value the 32-bit field can hold.
    f.text("glTF").u32(version).u32(length >= 0 ? (uint32_t)length : (uint32_t)(12 + body.size())).bytes(body);
    return f;
}

TEST(GltfGlb, TellsGlbFiles)
{
    const CBytes glb = glbFile({{K_json, CBytes().text("{}  ")}});
    EXPECT_TRUE(isGlb(glb.data(), glb.size()));
    // Four bytes are enough for a yes and three are not, so this only recognises the start of the
    // file. A yes does not mean that splitGlb() will accept the rest.
    EXPECT_TRUE(isGlb(glb.data(), 4));
    EXPECT_FALSE(isGlb(glb.data(), 3));
    const string sJson = "{\"asset\":{}}";
    EXPECT_FALSE(isGlb((const uint8_t*)sJson.data(), sJson.size()));
    EXPECT_FALSE(isGlb(nullptr, 0));
}

TEST(GltfGlb, Splits)
{
    const CBytes json = CBytes().text("{}  ");
    const CBytes bin = CBytes().u32(0x01020304).u32(0x05060708);
    const CBytes other = CBytes().u32(7);
    // The offsets are written out by hand, not computed with the helper's arithmetic. With 2 bytes
    // of unpadded JSON the BIN data starts at 20 + 2 + 8 = 30, which is not a multiple of 4 and is
    // still accepted.
    struct TCase {
        const char* name;
        CBytes file;
        size_t jsonAt, jsonLen; // byte offsets in the file
        size_t binAt, binLen;   // binAt 0: no BIN chunk
    };
    // The JSON chunk's data starts at 12 + 8 = 20, a following chunk's at
    // 20 + its length + 8.
    const TCase cases[] = {
        {"json and bin", glbFile({{K_json, json}, {K_bin, bin}}), 20, 4, 32, 8},
        {"json only", glbFile({{K_json, json}}), 20, 4, 0, 0},
        {"unknown chunk after bin", glbFile({{K_json, json}, {K_bin, bin}, {0x12345678, other}}), 20, 4, 32, 8},
        {"unknown chunk instead of bin", glbFile({{K_json, json}, {0x12345678, other}}), 20, 4, 0, 0},
        {"empty bin", glbFile({{K_json, json}, {K_bin, CBytes()}}), 20, 4, 32, 0},
        {"unpadded json", glbFile({{K_json, CBytes().text("{}")}, {K_bin, bin}}), 20, 2, 30, 8},
        {"bytes after the header's length", CBytes(glbFile({{K_json, json}})).fill(8, 0xEE), 20, 4, 0, 0},
    };
    for (const TCase& c : cases) {
        TBytes j, b;
        TFault fault;
        ASSERT_TRUE(splitGlb(c.file.data(), c.file.size(), j, b, fault)) << c.name << ": " << fault.text();
        // Pointers are compared, not contents: both ranges point into the caller's bytes, so the
        // file has to outlive them.
        EXPECT_EQ(j.m_p, c.file.data() + c.jsonAt) << c.name;
        EXPECT_EQ(j.m_n, c.jsonLen) << c.name;
        // A null pointer means that there is no BIN chunk. An empty chunk is different: its
        // pointer is set and its length is 0, here at offset 32, which is just past the last byte
        // of that file.
        if (c.binAt == 0) {
            EXPECT_EQ(b.m_p, nullptr) << c.name;
        } else {
            EXPECT_EQ(b.m_p, c.file.data() + c.binAt) << c.name;
            EXPECT_EQ(b.m_n, c.binLen) << c.name;
        }
    }
}

TEST(GltfGlb, RefusesBadContainers)
{
    const CBytes json = CBytes().text("{}  ");
    const CBytes bin = CBytes().u32(1);
    // This file is 12 + 12 + 12 = 36 bytes long. The "truncated file" row states that length in
    // its header but holds only 16 bytes.
    const CBytes good = glbFile({{K_json, json}, {K_bin, bin}});
    struct TCase {
        const char* name;
        CBytes file;
        string why; // part of the reason
    };
    // The rows about chunks keep the header's length true to the file, so that the fault is found
    // in the chunk and not earlier. The chunk length 0xFFFFFFFF matters because 20 plus it wraps
    // to 19 in 32 bits, which a careless end check would accept. In "chunk header cut short" 28
    // bytes are stated and present, which leaves 4 for a header of 8.
    const TCase cases[] = {
        {"truncated header", CBytes().text("glTF").u32(2).u16(0), "12-byte header"},
        {"empty file", CBytes(), "12-byte header"},
        {"bad magic", CBytes().text("glTf").u32(2).u32(12), "magic"},
        {"version 1", glbFile({{K_json, json}}, 1), "version 1"},
        {"length past the file", glbFile({{K_json, json}}, 2, 24 + 1), "exceeds the file"},
        {"length below the header", glbFile({{K_json, json}}, 2, 8), "shorter than the header"},
        {"truncated file", CBytes().text("glTF").u32(2).u32((uint32_t)good.size()).bytes(json), "exceeds the file"},
        {"chunk length past the end", CBytes().text("glTF").u32(2).u32(24).u32(400).u32(K_json).bytes(json),
         "chunk length 400 exceeds"},
        {"chunk length 0xFFFFFFFF", CBytes().text("glTF").u32(2).u32(24).u32(0xFFFFFFFF).u32(K_json).bytes(json),
         "exceeds"},
        {"chunk header cut short", CBytes(glbFile({{K_json, json}}, 2, 24 + 4)).u32(4), "cut short"},
        {"no chunks", glbFile({}), "no JSON chunk"},
        {"bin first", glbFile({{K_bin, bin}, {K_json, json}}), "first chunk is not JSON"},
        {"unknown first", glbFile({{0x12345678, bin}, {K_json, json}}), "first chunk is not JSON"},
        {"empty json", glbFile({{K_json, CBytes()}}), "empty JSON"},
        {"two json chunks", glbFile({{K_json, json}, {K_json, json}}), "second JSON"},
        {"two bin chunks", glbFile({{K_json, json}, {K_bin, bin}, {K_bin, bin}}), "BIN chunk out of place"},
        {"bin after an unknown chunk", glbFile({{K_json, json}, {0x12345678, bin}, {K_bin, bin}}), "out of place"},
    };
    for (const TCase& c : cases) {
        TBytes j, b;
        TFault fault;
        EXPECT_FALSE(splitGlb(c.file.data(), c.file.size(), j, b, fault)) << c.name;
        // The path is empty because a container fault belongs to no element of the JSON document.
        EXPECT_EQ(fault.m_sPath, "") << c.name;
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix "GLB: ".
        EXPECT_EQ(fault.m_sWhy.rfind("GLB: ", 0), 0u) << c.name << ": " << fault.m_sWhy;
        EXPECT_NE(fault.m_sWhy.find(c.why), string::npos) << c.name << ": " << fault.m_sWhy;
    }
}

// The BIN chunk is padded to 4 bytes; buffer 0 is its first byteLength bytes.
TEST(GltfGlb, BinPaddingIsNotPartOfTheBuffer)
{
    const CBytes file = glbFile({{K_json, CBytes().text("{}  ")}, {K_bin, CBytes().text("abcde").align4()}});
    TBytes j, b;
    TFault fault;
    ASSERT_TRUE(splitGlb(file.data(), file.size(), j, b, fault)) << fault.text();
    // The splitter reports the chunk with its padding, 5 bytes of text rounded up to 8. Only the
    // document's byteLength says where the buffer really ends.
    EXPECT_EQ(b.m_n, 8u);
    TDoc doc;
    doc.m_buffers.resize(1);
    doc.m_buffers[0].m_byteLength = 5;
    doc.m_views.resize(1);
    // Offset 1 and length 4 end exactly at byte 5, the last position allowed.
    doc.m_views[0].m_byteOffset = 1;
    doc.m_views[0].m_byteLength = 4;
    CBufferStore store;
    ASSERT_TRUE(store.load(doc, "", b, fault)) << fault.text();
    EXPECT_EQ(store.buffer(0).m_p, b.m_p);
    EXPECT_EQ(store.buffer(0).m_n, 5u);
    EXPECT_EQ(string((const char*)store.view(doc, 0).m_p, store.view(doc, 0).m_n), "bcde");
    // Held bytes count only what the store owns. Buffer 0 points into the chunk, so the file's
    // bytes have to stay alive as long as the store is used.
    EXPECT_EQ(store.heldBytes(), 0u);

    // The view now ends at 1 + 5 = 6, inside the 8 bytes of the chunk but past the 5 of the
    // buffer, so views have to be checked against byteLength and not against the memory behind it.
    doc.m_views[0].m_byteLength = 5; // into the padding
    EXPECT_FALSE(store.load(doc, "", b, fault));
    EXPECT_EQ(fault.m_sPath, "bufferViews[0].byteLength");
}

//--------------------------------------------------------------------------
// Buffers
//--------------------------------------------------------------------------

TBuffer uriBuffer(const string& sUri, uint64_t byteLength)
{
    TBuffer b;
    // The flag is separate from the text, so a buffer with an empty URI differs from one with no
    // URI, which takes its bytes from the GLB chunk.
    b.m_hasUri = true;
    b.m_sUri = sUri;
    b.m_byteLength = byteLength;
    return b;
}

// Offset and length are 64-bit so that the overflow cases can pass UINT64_MAX unchanged.
TBufferView viewOf(size_t buffer, uint64_t offset, uint64_t length)
{
    TBufferView v;
    v.m_buffer = buffer;
    v.m_byteOffset = offset;
    v.m_byteLength = length;
    return v;
}

string viewText(const CBufferStore& store, const TDoc& doc, size_t v)
{
    const TBytes b = store.view(doc, v);
    return string((const char*)b.m_p, b.m_n);
}

// A GLB chunk, a data: URI and a file beside the document, each with a view.
TEST(GltfBuffers, LoadsEverySource)
{
    const string sFile = "gltf_bytes_buffer.bin";
    // The file is written to the same folder that load() is given below, which is why the buffer's
    // URI is the bare file name.
    ASSERT_TRUE(ctl::s2file(testOutDir() + sFile, "0123456789"));
    const string sChunk = "chunk!";
    TDoc doc;
    doc.m_buffers.resize(1);
    doc.m_buffers[0].m_byteLength = sChunk.size();
    doc.m_buffers.push_back(uriBuffer("data:application/octet-stream;base64,Zm9vYmFy", 6)); // "foobar"
    doc.m_buffers.push_back(uriBuffer(sFile, 8)); // the file is longer
    // The last view starts at 8, the very end of its buffer, with length 0. That is allowed,
    // whereas an offset one further is refused even for an empty view.
    doc.m_views = {viewOf(0, 0, 5), viewOf(1, 3, 3), viewOf(2, 2, 6), viewOf(2, 8, 0)};

    CBufferStore store;
    TFault fault;
    ASSERT_TRUE(store.load(doc, testOutDir(), TBytes{(const uint8_t*)sChunk.data(), sChunk.size()}, fault))
        << fault.text();
    EXPECT_EQ(store.buffer(0).m_p, (const uint8_t*)sChunk.data()); // not copied
    EXPECT_EQ(store.buffer(1).m_n, 6u);
    EXPECT_EQ(store.buffer(2).m_n, 8u);
    EXPECT_EQ(store.buffer(3).m_n, 0u); // no such buffer
    EXPECT_EQ(viewText(store, doc, 0), "chunk");
    EXPECT_EQ(viewText(store, doc, 1), "bar");
    EXPECT_EQ(viewText(store, doc, 2), "234567");
    EXPECT_EQ(store.view(doc, 3).m_n, 0u);
    EXPECT_EQ(store.view(doc, 4).m_n, 0u); // no such view
    // The 6 are the decoded data URI and the 10 are the whole file, although the buffer shows only
    // 8 of them. The chunk adds nothing because it is not copied.
    EXPECT_EQ(store.heldBytes(), 6u + 10u);
}

// Each row breaks one rule, and the expected path names the exact element and field. Where the
// fault is in the second buffer or view, the first is valid, which shows that the index in the
// path is the real one.
TEST(GltfBuffers, RefusesWithThePath)
{
    const string sChunk = "12345678";
    const TBytes chunk{(const uint8_t*)sChunk.data(), sChunk.size()};
    TBuffer glbBuf;
    glbBuf.m_byteLength = 8;
    const TBuffer dataBuf = uriBuffer("data:;base64,Zm9vYmFy", 6);
    struct TCase {
        const char* name;
        std::vector<TBuffer> buffers;
        std::vector<TBufferView> views;
        TBytes bin;
        string path;
        string why; // part of the reason
    };
    // The two overflowing views would pass a check that adds first: 1 + UINT64_MAX wraps to 0 and
    // UINT64_MAX + 2 wraps to 1. The offset has to be compared with the buffer's size first, and
    // then the length with what remains after it.
    const TCase cases[] = {
        {"missing file", {dataBuf, uriBuffer("missing.bin", 4)}, {}, chunk, "buffers[1].uri",
         "cannot read file 'missing.bin'"},
        {"folder as file", {uriBuffer("gltf_no_such_dir/..", 4)}, {}, chunk, "buffers[0].uri", "no file"},
        {"leaving the folder", {uriBuffer("../x.bin", 4)}, {}, chunk, "buffers[0].uri", "folder"},
        {"absolute path", {uriBuffer("/etc/hostname", 4)}, {}, chunk, "buffers[0].uri", "absolute"},
        {"bad data URI", {uriBuffer("data:;base64,Zg=", 1)}, {}, chunk, "buffers[0].uri", "groups of 4"},
        {"shorter than byteLength", {uriBuffer("data:;base64,Zm9vYmFy", 7)}, {}, chunk, "buffers[0].byteLength",
         "6 bytes, fewer than byteLength 7"},
        {"chunk shorter than byteLength", {TBuffer{false, "", 9}}, {}, chunk, "buffers[0].byteLength", "fewer"},
        {"no uri, no chunk", {glbBuf}, {}, TBytes(), "buffers[0]", "no GLB binary chunk"},
        {"no uri, not buffer 0", {glbBuf, glbBuf}, {}, chunk, "buffers[1]", "only buffer 0"},
        {"view past the end", {glbBuf}, {viewOf(0, 0, 8), viewOf(0, 9, 0)}, chunk, "bufferViews[1].byteOffset",
         "past the end of buffers[0]"},
        {"view too long", {glbBuf, dataBuf}, {viewOf(1, 2, 5)}, chunk, "bufferViews[0].byteLength",
         "pass the end of buffers[1] (6 bytes)"},
        {"view length overflowing", {glbBuf}, {viewOf(0, 1, UINT64_MAX)}, chunk, "bufferViews[0].byteLength", "pass"},
        {"view offset overflowing", {glbBuf}, {viewOf(0, UINT64_MAX, 2)}, chunk, "bufferViews[0].byteOffset", "past"},
    };
    for (const TCase& c : cases) {
        TDoc doc;
        doc.m_buffers = c.buffers;
        doc.m_views = c.views;
        CBufferStore store;
        TFault fault;
        EXPECT_FALSE(store.load(doc, testOutDir(), c.bin, fault)) << c.name;
        expectFault(fault, c.path, c.why, c.name);
        // A failed load leaves the store empty, even when earlier buffers had loaded well, as in
        // "missing file", or when only a view was wrong. No half-loaded document can be read from
        // it.
        EXPECT_EQ(store.heldBytes(), 0u) << c.name;
        EXPECT_EQ(store.buffer(0).m_p, nullptr) << c.name;
    }
}

// A store loaded again holds only the new document's buffers.
TEST(GltfBuffers, LoadReplacesTheBuffers)
{
    TDoc doc;
    doc.m_buffers = {uriBuffer("data:;base64,Zm9vYmFy", 6)};
    doc.m_views = {viewOf(0, 0, 6)};
    CBufferStore store;
    TFault fault;
    ASSERT_TRUE(store.load(doc, "", TBytes(), fault)) << fault.text();
    // The same store and document are used again with a smaller buffer. Had the first load's bytes
    // been kept, the held size would be 6 + 2 = 8 instead of 2.
    doc.m_buffers = {uriBuffer("data:;base64,Zm8=", 2)};
    doc.m_views = {viewOf(0, 0, 2)};
    ASSERT_TRUE(store.load(doc, "", TBytes(), fault)) << fault.text();
    EXPECT_EQ(store.heldBytes(), 2u);
    EXPECT_EQ(viewText(store, doc, 0), "fo");
    EXPECT_EQ(store.buffer(1).m_n, 0u);
}

} // namespace
