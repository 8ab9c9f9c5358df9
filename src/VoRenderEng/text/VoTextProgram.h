// The text renderer's own GLSL ES 1.00 program, built into the library.
#pragma once

#include "core/VoGLGen.h"

namespace Vo3d {

// Draws glyph quads given in pixels relative to a text origin, in one colour
// whose alpha is multiplied by the atlas coverage. Attribute 0 is the
// position, 1 the atlas texel coordinate. The program and its two shaders
// are deleted by the destructor, or at engine release if it still lives;
// once its GL context generation has ended it makes no GL call (VoGLGen.h).
class CTextProgram : public TGLGenStamp {
public:
    static constexpr unsigned K_attrPos = 0;
    static constexpr unsigned K_attrUV = 1;

    CTextProgram();
    ~CTextProgram() override;

    bool isLinked() const { return m_isLinked; }
    // Linked and of the running generation (warns once when that has ended).
    bool isUsable() const;
    void use() const;
    void setViewSize(float w, float h) const;
    void setAtlasSize(int size) const;
    void setColor(float r, float g, float b, float a) const;
    void setOrigin(float x, float y) const;

private:
    void releaseGL() override;

    unsigned m_program = 0;
    unsigned m_vert = 0;
    unsigned m_frag = 0;
    bool m_isLinked = false;
    int m_locHalfView = -1;
    int m_locInvAtlas = -1;
    int m_locColor = -1;
    int m_locOrigin = -1;
};

} // namespace Vo3d
