// GL context generations and the device objects that belong to them.
//
// On Android the GL context goes away with the surface; a new context hands
// out the same object names again. The render engine therefore counts
// contexts: a new generation begins at the first start after a release and
// after the host reported a new surface (VoEng::onSurfaceNew). Every device
// object (program, mesh buffers, texture) derives from TGLGenStamp and so
// records the generation current when it was made.
//
// Rules every device object follows:
//  - isLive() false: the object makes no GL call at all. Drawing or binding
//    draws nothing and logs one warning per object (warnDead()); destroying it
//    deletes nothing (its names belong to a context that is gone, or were
//    already deleted when the engine was released).
//  - An object made while no engine runs uploads nothing and warns once.
//  - Engine release (the context still current): every live object deletes
//    its GL objects at that moment through releaseGL(), so objects an
//    application keeps past the release leave nothing behind in a context the
//    host preserves.
//  - New surface reported: the old context's objects are simply forgotten; no
//    GL call is made for them (their names may now denote the new context's
//    objects).
//
// All of this runs on the thread that owns the context; the list of live
// objects is guarded by a mutex so that objects may still be destroyed
// elsewhere without corrupting it.
//
// Installed as part of the API because TGLGenStamp is the base of the public
// device objects (VoShader, CMeshAdpStd, CTexAdpStd, CTargetTexAdpStd in
// VoRenderAdpStd.h): applications may ask an object isLive() or getGen().
// Beginning and ending generations (beginIfEnded, endAndRelease, endLost) is
// the render engine's job (VoRenderEng::initEng, releaseEng, onSurfaceNew);
// an application calls those instead.
#pragma once

#include "../VoRenderAdp.h"

#include <cstdint>

namespace Vo3d {

class VOENG_API TGLGenStamp {
public:
    // The current generation; 0 while no engine runs.
    static uint32_t current();
    // Engine start: begins a new generation when none runs (first start, or
    // the previous one ended). Returns the current generation.
    static uint32_t beginIfEnded();
    // Engine release, context still current: live objects delete their GL
    // objects now; the generation ends.
    static void endAndRelease();
    // The host reported a new surface: the old context is gone; its objects
    // are forgotten without any GL call and the generation ends.
    static void endLost();
    // Number of live objects of the current generation (for tests and the
    // soak benchmark).
    static size_t liveCount();

    // Belongs to the current generation.
    TGLGenStamp();
    // Belongs to generation gen (the one of the adapter that makes the
    // object); an ended or zero one leaves the object without GL objects.
    explicit TGLGenStamp(uint32_t gen);
    virtual ~TGLGenStamp();
    TGLGenStamp(const TGLGenStamp&) = delete;
    TGLGenStamp& operator=(const TGLGenStamp&) = delete;

    // Made in the running generation and its GL objects not yet released.
    bool isLive() const;
    uint32_t getGen() const { return m_gen; }
    // Logs once per object: sWhat + the reason no GL call is made.
    void warnDead(const string& sWhat) const;

protected:
    // Restore after a loss: an object whose generation has ended joins the
    // running one again (and warns again should that one end too); its owner
    // then makes its GL objects anew. False while no generation runs or the
    // object is still live.
    bool adoptCurrentGen();
    // Deletes this object's GL objects; the context is current. Called by the
    // owner's destructor while isLive(), or by the engine at release.
    virtual void releaseGL() = 0;
    // The owner's destructor: releases its GL objects if still live and
    // leaves the list, so the engine never calls into a half-destroyed object.
    void dropGL();

private:
    friend struct TGLGenList;
    uint32_t m_gen;
    bool m_isReleased = false;
    mutable bool m_hasWarned = false;
    TGLGenStamp* m_pPrev = nullptr;
    TGLGenStamp* m_pNext = nullptr;
    bool m_isListed = false;
};

} // namespace Vo3d
