// The GL state tracker of the render back end: the one place that changes
// OpenGL ES state. It remembers what it set and drops calls that would set
// state already in force: the current program, the array and element
// buffers, enabled attribute arrays and their pointers, the active unit and
// the texture bound on each unit, capabilities, blend function, clear
// colour, viewport, the bound framebuffer, and the last value sent to each
// uniform location of each program. What the engine needs to know of that
// state it reads here too, so a frame asks the GL nothing (a glGet waits for
// the GL on many drivers).
//
// Reset points (everything becomes unknown, so the next call of each kind
// reaches the GL): engine start, a new surface, engine release; and
// invalidate(), which host code reaches through VoEng::invalidateGLState()
// after it touched GL state behind the engine's back.
//
// Deleting buffers, textures and programs goes through the tracker too, so a
// name the GL hands out again is never mistaken for the deleted object.
//
// Each thread has a tracker of its own: a context is current on one thread
// at a time and the engine draws on the thread that holds it. A thread that
// switches between contexts must invalidate() when it comes back to the
// engine's (no locking).
//
// Internal to the library: not installed, not exported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vo3d {

class VoGLState {
public:
    static constexpr unsigned K_maxAttribs = 16;
    static constexpr unsigned K_maxUnits = 8;
    // Uniform locations at or above this are sent every time, not cached.
    static constexpr int K_maxCachedLoc = 4096;

    // The tracker of the calling thread.
    static VoGLState& get();

    // Forgets everything: the next call of each kind reaches the GL.
    void invalidate();

    // Program
    void useProgram(unsigned prog);
    // The program made current through the tracker, or -1 when unknown.
    long currentProgram() const { return m_isProgramKnown ? (long)m_program : -1; }
    void deleteProgram(unsigned prog);

    // Buffers (target GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER)
    void bindBuffer(unsigned target, unsigned buf);
    void deleteBuffer(unsigned buf);

    // Attribute arrays: enabled flag and pointer into the bound array buffer.
    void enableAttrib(unsigned idx);
    void disableAttrib(unsigned idx);
    void attribPointer(unsigned idx, int size, unsigned type, bool isNormalized, int stride, size_t offset);

    // Textures: the active unit and the 2D texture bound on it.
    void activeTexture(unsigned unitEnum);
    void bindTexture2D(unsigned tex);
    void deleteTexture(unsigned tex);
    // Forgets the texture bound on every unit (a new context may reuse names).
    void forgetTextures();

    // Fixed-function state
    void enable(unsigned cap);
    void disable(unsigned cap);
    // Whether cap is on: the known value, else asked of the GL (and kept).
    bool isEnabled(unsigned cap);
    void blendFunc(unsigned sfactor, unsigned dfactor);
    void clearColor(float r, float g, float b, float a);
    void viewport(int x, int y, int w, int h);
    // The clear colour and viewport in force: the known values, else asked
    // of the GL (and kept).
    void getClearColor(float out[4]);
    void getViewport(int out[4]);

    // Framebuffer (GL_FRAMEBUFFER): binding, the one bound (known, else asked
    // of the GL and kept) and deletion (deleting the bound one binds 0).
    void bindFramebuffer(unsigned fb);
    unsigned framebuffer();
    void deleteFramebuffer(unsigned fb);

    // Uniforms of the current program (ignored without one; location -1 too).
    void uniform1f(int loc, float v);
    void uniform1i(int loc, int v);
    void uniform3f(int loc, float x, float y, float z);
    void uniform4f(int loc, float x, float y, float z, float w);
    void uniform4fv(int loc, const float* v);
    void uniformMatrix3fv(int loc, const float* m);
    void uniformMatrix4fv(int loc, const float* m);

private:
    VoGLState();

    struct TAttrib {
        bool m_isEnabledKnown = false;
        bool m_isEnabled = false;
        bool m_isPtrKnown = false;
        unsigned m_buf = 0;
        int m_size = 0;
        unsigned m_type = 0;
        bool m_isNormalized = false;
        int m_stride = 0;
        size_t m_offset = 0;
    };
    struct TCap {
        unsigned m_cap;
        bool m_isKnown;
        bool m_isOn;
    };
    // The last value of one uniform location: up to 16 words (floats or ints).
    struct TUniform {
        uint8_t m_num = 0; // words held; 0: unknown
        uint32_t m_words[16];
    };
    struct TProgUniforms {
        unsigned m_prog = 0;
        std::vector<TUniform> m_vals;
    };

    // True when the value differs from the cached one (and caches it).
    bool isNewUniform(int loc, const void* pWords, size_t num);
    TCap* capOf(unsigned cap);

    bool m_isProgramKnown = false;
    unsigned m_program = 0;
    TProgUniforms* m_pCurUniforms = nullptr;
    std::vector<std::unique_ptr<TProgUniforms>> m_uniforms;

    bool m_isArrayBufKnown = false, m_isElemBufKnown = false;
    unsigned m_arrayBuf = 0, m_elemBuf = 0;
    TAttrib m_attribs[K_maxAttribs];

    bool m_isUnitKnown = false;
    unsigned m_unit = 0; // index, 0 for GL_TEXTURE0
    bool m_isTexKnown[K_maxUnits];
    unsigned m_tex[K_maxUnits];

    TCap m_caps[4];
    bool m_isBlendKnown = false;
    unsigned m_blendSrc = 0, m_blendDst = 0;
    bool m_isClearKnown = false;
    float m_clear[4] = {0, 0, 0, 0};
    bool m_isViewportKnown = false;
    int m_viewport[4] = {0, 0, 0, 0};
    bool m_isFbKnown = false;
    unsigned m_fb = 0;
};

} // namespace Vo3d
