// Text and render targets across a real context loss: a target texture and a
// text renderer kept from a lost context make no GL call (binding, drawing,
// destruction), the engine's own text comes back in the new context, and the
// new context's targets and texts draw although they get the old names.
#include "TextTestKit.h"

#include <GLRecorder.h>
#include <GLTest.h>
#include <LogCapture.h>
#include <RenderTestUtil.h>
#include <VoRenderEng/text/VoTextRenderer.h>
#include <core/VoRenderEng.h>

#include <GLES2/gl2.h>

#include <memory>

using namespace Vo3d;

namespace {

const TColor K_blue(0, 0, 1, 1);
const TColor K_yellow(1, 1, 0, 1);
const votest::TRgb K_yellowRgb{255, 255, 0};
const votest::TRgb K_blueRgb{0, 0, 255};
constexpr int K_tw = 64;
constexpr int K_th = 32;

class TextLoss : public rtest::RestartTest {
protected:
    Sp<CRenderAdp::CTexAdp> makeTarget() { return eng->getCurRenderAdp()->createTargetTextureAdp(TSize(K_tw, K_th)); }
    static const CTargetTexAdpStd& target(const Sp<CRenderAdp::CTexAdp>& p)
    {
        return dynamic_cast<const CTargetTexAdpStd&>(*p);
    }
    // Built-in text in yellow on blue in the target; the target's pixels.
    std::vector<uint8_t> drawIntoTarget(const Sp<CRenderAdp::CTexAdp>& p)
    {
        EXPECT_TRUE(eng->beginTarget(p.get(), K_blue));
        eng->drawText("HI", K_yellow, TVec2(4, 8), "", 24);
        eng->endTarget();
        return votest::readTarget(target(p));
    }
    // The bottom-left corner of the screen with the engine's text (DejaVu,
    // anti-aliased: count with a wide tolerance).
    std::vector<uint8_t> drawOnScreen(const std::string& s)
    {
        eng->clearScreen(K_blue);
        eng->drawText(s, K_yellow, TVec2(10, 10), votest::K_sDejaVu, 24);
        eng->onFrameEnd();
        return readPixels(0, 0, 128, 48);
    }
};

// The two ways a context goes: the host reports a new surface while the
// engine runs, or the engine is released first (everything is deleted then).
TEST_F(TextLoss, KeptTargetAndTextMakeNoGLCallAndTheNewOnesDraw)
{
    for (bool isReleasedFirst : {false, true}) {
        SCOPED_TRACE(isReleasedFirst ? "released, then lost" : "new surface reported");
        ASSERT_NE(votest::GLEnv::renew(), nullptr); // names count from 1 in both contexts
        ASSERT_NO_FATAL_FAILURE(start());
        votest::GLRecording made;
        Sp<CRenderAdp::CTexAdp> old = makeTarget();
        ASSERT_TRUE(target(old).isValid());
        const unsigned oldFbo = target(old).getFramebuffer(), oldRb = target(old).getRenderbuffer();
        const unsigned oldTex = target(old).getTexId();
        auto kept = std::make_unique<CTextRenderer>(); // an application's own, kept across the loss
        kept->queue("kept", TColor(1), TVec2(5, 100), votest::K_sDejaVu, 20);
        kept->flush();
        std::vector<uint8_t> px = drawIntoTarget(old);
        EXPECT_GT(votest::countNear(px, K_yellowRgb, 1), 40);
        EXPECT_GT(votest::countNear(drawOnScreen("old"), K_yellowRgb, 60), 40);

        if (isReleasedFirst) {
            {
                votest::LogCapture q;
                eng->releaseEng();
            }
            made.stop();
            // Every object made since the start, the kept ones too, is deleted
            // while the context is current.
            EXPECT_EQ(votest::undeletedObjects(made.calls()), std::vector<std::string>{});
            EXPECT_FALSE(glIsFramebuffer(oldFbo));
            EXPECT_FALSE(glIsRenderbuffer(oldRb));
            EXPECT_FALSE(glIsTexture(oldTex));
            ASSERT_NE(votest::GLEnv::renew(), nullptr);
        } else {
            made.stop();
            ASSERT_NE(votest::GLEnv::renew(), nullptr);
            votest::LogCapture q;
            votest::GLRecording rec;
            eng->onSurfaceNew(); // drops the engine's text renderer of the lost context
            rec.stop();
            EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
        }

        ASSERT_NO_FATAL_FAILURE(start());
        Sp<CRenderAdp::CTexAdp> cur = makeTarget();
        ASSERT_TRUE(target(cur).isValid());
        // The danger is real: the new context hands out the same names.
        EXPECT_EQ(target(cur).getFramebuffer(), oldFbo);
        EXPECT_EQ(target(cur).getRenderbuffer(), oldRb);
        EXPECT_EQ(target(cur).getTexId(), oldTex);
        px = drawIntoTarget(cur);
        EXPECT_GT(votest::countNear(px, K_yellowRgb, 1), 40);
        EXPECT_GT(votest::countNear(px, K_blueRgb, 1), K_tw * K_th / 2);
        EXPECT_GT(votest::countNear(drawOnScreen("new"), K_yellowRgb, 60), 40);

        {
            votest::LogCapture log;
            votest::GLRecording rec;
            for (int k = 0; k < 2; k++) { // the warning comes once per object
                EXPECT_FALSE(eng->beginTarget(old.get(), K_blue));
                old->render();
                kept->queue("kept", TColor(1), TVec2(5, 100), votest::K_sDejaVu, 20);
                kept->queue("never laid out", TColor(1), TVec2(5, 60), "", 12);
                kept->flush();
                kept->endFrame();
            }
            old.reset();
            kept.reset();
            rec.stop();
            EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
            EXPECT_EQ(eng->targetDepth(), 0u);
            EXPECT_EQ(log.count("ctl:WARN:VoRenderEng::beginTarget() [render target] skipped: its GL context ["), 1u);
            EXPECT_EQ(log.count("ctl:WARN:CTextProgram [text] skipped: its GL context ["), 1u);
            EXPECT_EQ(log.count("ctl:WARN:"), 2u) << log.text();
        }
        // The new objects were left alone and still draw.
        EXPECT_TRUE(glIsFramebuffer(target(cur).getFramebuffer()));
        EXPECT_TRUE(glIsRenderbuffer(target(cur).getRenderbuffer()));
        EXPECT_TRUE(glIsTexture(target(cur).getTexId()));
        EXPECT_GT(votest::countNear(drawIntoTarget(cur), K_yellowRgb, 1), 40);
        EXPECT_GT(votest::countNear(drawOnScreen("new"), K_yellowRgb, 60), 40);
        GLint fbo = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        EXPECT_EQ(fbo, 0);

        {
            votest::LogCapture q;
            eng->releaseEng();
        }
        cur.reset();
        EXPECT_EQ(TGLGenStamp::liveCount(), 0u);
    }
}

// Text objects made while no engine runs make nothing and draw nothing.
TEST_F(TextLoss, TextRendererWithoutEngineMakesNoGLCall)
{
    votest::LogCapture log;
    votest::GLRecording rec;
    {
        CTextRenderer r;
        r.queue("abc", TColor(1), TVec2(5, 5), votest::K_sDejaVu, 20);
        r.flush();
        CTargetTexAdpStd t(TSize(8, 8));
        EXPECT_FALSE(t.isValid());
    }
    rec.stop();
    EXPECT_EQ(rec.calls().size(), 0u) << rec.dump();
    EXPECT_EQ(log.count("ctl:WARN:CTextProgram() skipped: made while no engine ran\n"), 1u);
    EXPECT_EQ(log.count("ctl:WARN:CTargetTexAdpStd() [8x8] skipped: made while no engine ran\n"), 1u);
}

// A target left open when the engine restarts or is released: the window's
// framebuffer is bound again. A framebuffer deleted while a nested target
// drew is not bound again by endTarget.
TEST_F(TextLoss, NoDeadFramebufferStaysBound)
{
    ASSERT_NO_FATAL_FAILURE(start());
    GLint fbo = -1;
    {
        Sp<CRenderAdp::CTexAdp> t = makeTarget();
        ASSERT_TRUE(eng->beginTarget(t.get(), K_blue));
        ASSERT_NO_FATAL_FAILURE(start()); // restart, same context
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        EXPECT_EQ(fbo, 0);
        EXPECT_EQ(eng->targetDepth(), 0u);
        ASSERT_TRUE(eng->beginTarget(t.get(), K_blue));
        votest::LogCapture q;
        eng->releaseEng();
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        EXPECT_EQ(fbo, 0);
    }
    ASSERT_NO_FATAL_FAILURE(start());
    Sp<CRenderAdp::CTexAdp> outer = makeTarget();
    Sp<CRenderAdp::CTexAdp> inner = makeTarget();
    const unsigned outerFbo = target(outer).getFramebuffer();
    ASSERT_TRUE(eng->beginTarget(outer.get(), K_blue));
    ASSERT_TRUE(eng->beginTarget(inner.get(), K_blue));
    outer.reset(); // destroyed while the inner one draws
    eng->endTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_FALSE(glIsFramebuffer(outerFbo));
    eng->endTarget();
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    EXPECT_EQ(fbo, 0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
}

} // namespace
