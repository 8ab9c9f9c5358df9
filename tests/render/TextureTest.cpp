// The standard texture adapter: loading, upload, bind cache, parameters, release.
#include "GLRecorder.h"
#include "RenderTestUtil.h"

namespace {

using namespace Vo3d;
using votest::GLRecording;

// Textures are made through the started engine's adapter and cast down to CTexAdpStd, which gives
// the tests the GL name and the validity flag. A failed cast yields null, so tests check for it
// where that matters.
class TextureGL : public rtest::EngineTest {
protected:
    Sp<CTexAdpStd> fromImg(int w, int h, const VoImg::TPixel& c = VoImg::TPixel(255, 255, 255, 255))
    {
        return std::dynamic_pointer_cast<CTexAdpStd>(adp->createTextureAdp(rtest::makeImg(w, h, c)));
    }
    Sp<CTexAdpStd> fromFile(const std::string& sPath)
    {
        return std::dynamic_pointer_cast<CTexAdpStd>(adp->createTextureAdp(sPath));
    }
    std::string writePng(const std::string& sName, int w, int h)
    {
        const std::string sPath = outDir() + sName;
        EXPECT_TRUE(rtest::makeImg(w, h, VoImg::TPixel(10, 20, 30, 255)).saveFile(sPath)) << sPath;
        return sPath;
    }
    // Leaves tex bound and the tracker forgetful, so the next render() sends its bind again. Keep
    // it out of recordings and render once before counting calls.
    static GLint texParam(GLuint tex, GLenum pname)
    {
        GLint v = -1;
        glBindTexture(GL_TEXTURE_2D, tex);
        glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
        VoRenderEng::getInstance()->invalidateGLState(); // bound behind the engine's back
        return v;
    }
    // Argument 0 of glBindTexture is the target and argument 1 the texture name, so the result
    // lists the names in the order they were bound.
    static std::vector<uint32_t> boundNames(GLRecording& rec)
    {
        std::vector<uint32_t> out;
        for (const auto& c : rec.calls("glBindTexture"))
            out.push_back(c.u(1));
        return out;
    }
};

TEST_F(TextureGL, UpperCasePngLoadsAndKeepsItsPath)
{
    const std::string sPath = writePng("tex_upper.PNG", 4, 2);
    auto t = fromFile(sPath);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->m_isValid);
    EXPECT_NE(t->getTexId(), 0u);
    // A loaded texture keeps its full path as its name, while one that failed to load keeps at
    // most the file name.
    EXPECT_EQ(t->getName(), sPath);
    GLint w = 0;
    t->render();
    // Reads the texture that render() has just bound. A query changes no state, so the tracker
    // needs no reset.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &w);
    EXPECT_EQ(w, GL_REPEAT);
}

TEST_F(TextureGL, FilesThatDoNotLoadAreRefusedWithTheirPath)
{
    const std::string sGarbage = outDir() + "tex_garbage.png";
    rtest::writeFile(sGarbage, "this is not a PNG file");
    const std::string sPng = writePng("tex_real.png", 2, 2);
    struct Case {
        std::string path, name;
    } cases[] = {
        {outDir() + "textures/brick.png", "brick.png"}, // missing
        {sGarbage, "tex_garbage.png"},                  // does not decode
        {outDir() + "tex.PVR", ""},                     // PVR kinds are refused
        {sPng.substr(0, sPng.size() - 3) + "pvrtc", ""},
    };
    // Rendered before each refused texture so that a non-zero name is bound; reading 0 afterwards
    // then proves that the refused one did bind.
    auto valid = fromImg(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        votest::LogCapture cap;
        GLRecording rec;
        auto t = fromFile(c.path);
        rec.stop();
        // Refusal is reported through m_isValid and not by a null pointer, so callers can hold and
        // render the result.
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(t->m_isValid);
        EXPECT_EQ(t->getTexId(), 0u);
        EXPECT_EQ(t->getName(), c.name);
        EXPECT_EQ(cap.count("ctl:ERROR:Load Texture Failed:[" + c.path + "]\n"), 1u) << cap.text();
        // The file is turned down before a GL name is made, which is why the destruction below has
        // nothing to delete.
        EXPECT_EQ(rec.count("glGenTextures"), 0u);
        // Still usable: it binds texture 0.
        valid->render();
        t->render();
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
        GLRecording del;
        t.reset();
        EXPECT_EQ(del.count("glDeleteTextures"), 0u);
    }
}

TEST_F(TextureGL, ImageUploadIsOneLevelZeroRgbaImage)
{
    GLRecording rec;
    auto t = fromImg(64, 64);
    rec.stop();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->m_isValid);
    const auto up = rec.calls("glTexImage2D");
    ASSERT_EQ(up.size(), 1u);
    // target, level, internal format, width, height, border, format, type
    EXPECT_EQ(up[0].u(0), (uint32_t)GL_TEXTURE_2D);
    EXPECT_EQ(up[0].i(1), 0);
    EXPECT_EQ(up[0].i(2), GL_RGBA);
    EXPECT_EQ(up[0].i(3), 64);
    EXPECT_EQ(up[0].i(4), 64);
    EXPECT_EQ(up[0].u(6), (uint32_t)GL_RGBA);
    EXPECT_EQ(up[0].u(7), (uint32_t)GL_UNSIGNED_BYTE);
    // Wrap and filters are set once, right after the upload, not on each bind.
    EXPECT_EQ(rec.names().back(), "glTexParameteri");
    // Wrap S, wrap T, minification and magnification filter make four.
    EXPECT_EQ(rec.count("glTexParameteri"), 4u);

    // Taken before the reset, since the deleted name is compared with it afterwards.
    const GLuint name = t->getTexId();
    GLRecording del;
    t.reset();
    del.stop();
    ASSERT_EQ(del.count("glDeleteTextures"), 1u);
    EXPECT_EQ(del.calls("glDeleteTextures")[0].objs, (std::vector<uint32_t>{name}));
    EXPECT_FALSE(glIsTexture(name));
}

TEST_F(TextureGL, EmptyImageIsInvalidButItsNameIsStillDeleted)
{
    VoImg empty;
    GLRecording rec;
    // An image without pixels skips the upload. Unlike a refused file it may already own a GL
    // name, so the destructor must not depend on validity to delete it.
    auto t = std::dynamic_pointer_cast<CTexAdpStd>(adp->createTextureAdp(empty));
    t.reset();
    rec.stop();
    EXPECT_EQ(rec.count("glTexImage2D"), 0u);
    EXPECT_TRUE(votest::undeletedObjects(rec.calls()).empty());
}

TEST_F(TextureGL, FreshTextureRepeatsAndFiltersLinearly)
{
    auto t = fromImg(4, 4);
    t->render();
    const GLuint n = t->getTexId();
    EXPECT_EQ(texParam(n, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texParam(n, GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(texParam(n, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParam(n, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);

    // Clamping takes effect at the next render, even while this texture is the bound one.
    t->render();
    // The render just above makes the tracker know this texture as bound again after the
    // texParam() queries. Without it the recording would also show a glBindTexture.
    t->setTexRepeat(false);
    EXPECT_FALSE(t->isTexRepeat());
    GLRecording rec;
    t->render();
    rec.stop();
    // Still bound: only the parameters are set again.
    EXPECT_EQ(rec.names(), (std::vector<std::string>{"glTexParameteri", "glTexParameteri", "glTexParameteri",
                                                     "glTexParameteri"}));
    EXPECT_EQ(texParam(n, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(texParam(n, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

TEST_F(TextureGL, RepeatedRenderOfTheSameTextureMakesNoCall)
{
    auto a = fromImg(2, 2);
    auto b = fromImg(2, 2);
    {
        GLRecording rec;
        a->render();
        a->render();
        // Uploading b last left it bound, so the first render of a binds and the second finds it
        // in force.
        EXPECT_EQ(boundNames(rec), (std::vector<uint32_t>{a->getTexId()}));
        EXPECT_EQ(rec.calls().size(), 1u) << rec.dump(); // parameters were set at upload
    }
    GLRecording rec;
    a->render(); // already bound: nothing
    b->render();
    a->render();
    b->render();
    // Four renders give three binds: a is still bound from the block above, then b, a and b each
    // replace the other.
    EXPECT_EQ(boundNames(rec), (std::vector<uint32_t>{b->getTexId(), a->getTexId(), b->getTexId()}));
}

// Uploading binds the new texture; the next render of the previous one must bind again.
TEST_F(TextureGL, UploadRefreshesTheBindCache)
{
    auto a = fromImg(2, 2, VoImg::TPixel(255, 0, 0, 255));
    a->render();
    // The upload leaves b bound. If the tracker still held a from the render before, the next
    // render of a would be skipped and b's pixels drawn.
    auto b = fromImg(2, 2, VoImg::TPixel(0, 255, 0, 255));
    GLRecording rec;
    a->render();
    rec.stop();
    EXPECT_EQ(boundNames(rec), (std::vector<uint32_t>{a->getTexId()}));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, a->getTexId());
}

TEST_F(TextureGL, EngineRestartRefreshesTheBindCache)
{
    auto a = fromImg(2, 2);
    a->render();
    // A restart without a release keeps the context and the texture's name, but the tracker starts
    // afresh, so a must bind again although it was the last one rendered.
    ASSERT_TRUE(eng->initEng(shaderDir()));
    GLRecording rec;
    a->render();
    rec.stop();
    EXPECT_EQ(boundNames(rec), (std::vector<uint32_t>{a->getTexId()}));
}

// Released with the engine: the texture's name is deleted at the release
// (the context is still current); afterwards it makes no GL call and warns once.
TEST_F(TextureGL, EngineReleaseDeletesAKeptTextureAndSilencesIt)
{
    auto a = fromImg(2, 2);
    const GLuint name = a->getTexId();
    a->render();
    eng->releaseEng();
    EXPECT_FALSE(glIsTexture(name));
    votest::LogCapture cap;
    // The destructor runs inside the recording too: the name went with the release, and deleting
    // it again could hit an object that has since been given the same name.
    GLRecording rec;
    a->render();
    a->render();
    a.reset();
    rec.stop();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    // Two renders and the destruction together write one line, so a texture kept by the host does
    // not fill the log each frame.
    EXPECT_EQ(cap.lines().size(), 1u);
    // The brackets are empty because a texture made from an image has no path to name it.
    EXPECT_TRUE(cap.has("ctl:WARN:CTexAdpStd::render() [] skipped: its GL context ["));
}

} // namespace
