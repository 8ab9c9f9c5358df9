// VoEng reference fragment shader (GLSL ES 1.00).
// Per-fragment lighting in eye space with up to 16 lights (the first
// u_lightNum slots): parallel lights and positional spot lights with a
// smooth fall-off between cone and cut-off and attenuation 1 / (1 + Kd2 d^2);
// ambient, diffuse, specular and emissive terms; the texture on unit 0
// modulates the lit colour; linear and exponential fog towards the fog
// colour; alpha = material opacity x texture alpha.

#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

struct TMaterial {
    vec4 amb;
    vec4 dfs;
    vec4 spc;
    vec4 ems;
    float shns;  // shininess + 1
    float alpha; // opacity
};

struct TFogPara {
    float start;    // eye distance where fog begins
    float k_linear; // linear fog per unit of distance beyond start
    float k_exp;    // exponential fog density beyond start
    vec4 color;
};

struct TLightMat {
    vec4 amb;
    vec4 dfs;
    vec4 spc;
    vec4 ems;
};

struct TLight {
    vec3 pos;           // eye space (positional lights)
    vec3 dir;           // eye space, the direction the light shines in
    float Kd2;          // attenuation 1 / (1 + Kd2 * d * d)
    float isPara;       // 1.0 parallel, 0.0 positional
    float cosConeAngle; // full intensity inside this cone
    float cosCutOff;    // no light outside this cone
    TLightMat mat;
};

const int K_MAX_LIGHTS = 16;

uniform TMaterial u_material;
uniform TFogPara u_fogPara;
uniform TLight u_lightAry[K_MAX_LIGHTS];
uniform int u_lightNum;
uniform sampler2D u_tex; // never set by the engine: unit 0

varying vec3 v_ecPos;
varying vec3 v_ecNormal;
varying vec2 v_texCo;

vec3 safeNormalize(vec3 v, vec3 fallback)
{
    float len = length(v);
    return len > 1.0e-6 ? v / len : fallback;
}

// Spot factor: 1 inside the cone, 0 beyond the cut-off, smooth in between.
// Lights whose cosines are out of range (the defaults) shine everywhere.
float spotFactor(TLight l, vec3 toLight)
{
    vec3 spotDir = safeNormalize(l.dir, -toLight);
    float c = dot(-toLight, spotDir);
    if (l.cosConeAngle > l.cosCutOff)
        return smoothstep(l.cosCutOff, l.cosConeAngle, c);
    return c >= l.cosCutOff ? 1.0 : 0.0;
}

void main()
{
    vec3 N = safeNormalize(v_ecNormal, vec3(0.0, 0.0, 1.0));
    vec3 V = safeNormalize(-v_ecPos, vec3(0.0, 0.0, 1.0));
    float shns = max(u_material.shns, 1.0);

    vec3 lit = u_material.ems.rgb; // texture-modulated part
    vec3 specSum = vec3(0.0);         // added after the texture
    for (int i = 0; i < K_MAX_LIGHTS; i++) {
        if (i >= u_lightNum)
            break;
        TLight l = u_lightAry[i];
        vec3 L;
        float k = 1.0;
        if (l.isPara > 0.5) {
            L = safeNormalize(-l.dir, vec3(0.0, 0.0, 1.0));
        } else {
            vec3 d = l.pos - v_ecPos;
            float dist = length(d);
            L = safeNormalize(d, vec3(0.0, 0.0, 1.0));
            k = spotFactor(l, L) / (1.0 + max(l.Kd2, 0.0) * dist * dist);
        }
        float NdotL = max(dot(N, L), 0.0);
        vec3 term = l.mat.amb.rgb * u_material.amb.rgb + l.mat.dfs.rgb * u_material.dfs.rgb * NdotL + l.mat.ems.rgb;
        lit += k * term;
        if (NdotL > 0.0) {
            float NdotH = max(dot(N, normalize(L + V)), 0.0);
            specSum += k * l.mat.spc.rgb * u_material.spc.rgb * pow(NdotH, shns);
        }
    }

    vec4 tex = texture2D(u_tex, v_texCo);
    vec3 color = clamp(lit * tex.rgb + specSum, 0.0, 1.0);

    float fogDist = max(length(v_ecPos) - u_fogPara.start, 0.0);
    float clear = clamp(1.0 - u_fogPara.k_linear * fogDist, 0.0, 1.0) * exp(-max(u_fogPara.k_exp, 0.0) * fogDist);
    color = mix(u_fogPara.color.rgb, color, clear);

    gl_FragColor = vec4(color, clamp(u_material.alpha * tex.a, 0.0, 1.0));
}
