// VoEng reference vertex shader (GLSL ES 1.00).
// Transforms the vertex to clip space and hands the eye-space position and
// normal and the texture coordinate to the fragment shader, which lights.

uniform mat4 u_matProj;      // eye -> clip
uniform mat4 u_matModelView; // object -> eye (view x model)
uniform mat3 u_matNormal;    // object normal -> eye normal

attribute vec4 a_vert;       // object-space position (w = 1)
attribute vec2 a_texCo;
attribute vec3 a_normal;     // object-space normal (may be zero)

varying vec3 v_ecPos;
varying vec3 v_ecNormal;
varying vec2 v_texCo;

void main()
{
    vec4 ecPos = u_matModelView * a_vert;
    v_ecPos = ecPos.xyz;
    v_ecNormal = u_matNormal * a_normal;
    v_texCo = a_texCo;
    gl_Position = u_matProj * ecPos;
}
