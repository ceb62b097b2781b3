/*
 * Holds the GLSL text of the renderer's programs as constant strings; nothing here compiles or
 * links them. Stages fit together through equally named varyings: the billboard and ribbon vertex
 * shaders both write the vUv and vColor that the unlit fragment shader reads, and the full-screen
 * triangle supplies the vUv that the bloom, composite and sky shaders take. Mesh and unlit shading
 * decode texture colours with a power of 2.2 and work in linear light; the composite shader alone
 * encodes to sRGB. A varying renamed or retyped in one string must change in its partners too.
 */
#include "engine/platform/Shaders.h"

namespace ih::shaders {

// The instance matrix arrives as four columns in attributes 3 to 6. Take a scale of (2, 1, 1): the
// cofactor matrix is diag(1, 2, 2), so a normal (1, 1, 0) becomes (1, 2, 0), tilting away from the
// stretched axis as it should. A mirroring matrix has a negative determinant, which would turn the
// normals inside out without the sign factor. The result is not unit length; the fragment shader
// normalises it.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;  // w: receives shadows
layout(location = 9) in vec4 iTiling;    // xy scale, zw offset
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  // Inverse transpose by cofactors: right under non-uniform scale, and cheap per vertex.
  mat3 m = mat3(model);
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float det = dot(m[0], cof[0]);
  vNormal = cof * aNormal * (det < 0.0 ? -1.0 : 1.0);
  vWorld = world.xyz;
  vUv = aUv * iTiling.xy + iTiling.zw;
  vColor = iColor;
  vEmission = iEmission;
  gl_Position = uViewProj * world;
}
)";

// Back faces flip the normal, so both sides of a surface are lit. The shadow lookup moves one
// texel at nDotL 1 and 2.5 texels at 0.25. Depths at or past the far end count as lit. The edge
// fade starts at 0.1 and 0.9 of the map: at c.x = 0.95, d.x is 0.9 and the shadow is half gone.
// Emission is added after shadowing, so shadows never dim it. Fog of density 0.01 covers about 63%
// of the colour at 100 units, since 1 - exp(-1) is 0.63.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform vec3 uCameraPosition;
uniform vec3 uToLight;
uniform vec3 uLightColor;   // linear, times intensity
uniform vec3 uAmbient;
uniform int uShadowMode;    // 0 off, 1 hard, 2 soft
uniform mat4 uShadowMatrix; // world to shadow map [0,1]^3
uniform vec3 uShadowParams; // texel size in world units, texel size in uv, strength
uniform vec4 uFog;          // linear colour, density per world unit (0: none)
out vec4 oColor;

float ShadowAt(vec3 normal, float nDotL) {
  // Push the lookup off the surface along its normal, more at grazing light, so surfaces do not
  // shadow themselves.
  vec3 p = vWorld + normal * uShadowParams.x * (1.0 + 2.0 * (1.0 - nDotL));
  vec3 c = (uShadowMatrix * vec4(p, 1.0)).xyz;
  if (c.z >= 1.0) return 1.0;
  float lit;
  if (uShadowMode == 1) {
    lit = texture(uShadowMap, c);
  } else {
    lit = 0.0;
    float t = uShadowParams.y;
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) lit += texture(uShadowMap, c + vec3(float(x) * t, float(y) * t, 0.0));
    lit *= 1.0 / 9.0;
  }
  // Fade out towards the edge of the shadowed square instead of cutting off.
  vec2 d = abs(c.xy - 0.5) * 2.0;
  lit = mix(lit, 1.0, smoothstep(0.8, 1.0, max(d.x, d.y)));
  return mix(1.0, lit, uShadowParams.z);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec4 tex = texture(uTexture, vUv);
  vec3 albedo = vColor.rgb * pow(tex.rgb, vec3(2.2));
  float nDotL = dot(n, uToLight);
  float diffuse = max(nDotL, 0.0);
  float shadow = 1.0;
  if (uShadowMode != 0 && vEmission.w > 0.5 && nDotL > 0.0) shadow = ShadowAt(n, nDotL);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  vec3 h = normalize(uToLight + toEye);
  float specular = nDotL > 0.0 ? pow(max(dot(n, h), 0.0), 48.0) * 0.25 : 0.0;
  // A touch of sky-versus-ground in the ambient keeps unlit sides from going flat.
  vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
  vec3 color = albedo * (ambient + uLightColor * diffuse * shadow) + uLightColor * specular * shadow + vEmission.rgb;
  if (uFog.w > 0.0) color = mix(color, uFog.rgb, 1.0 - exp(-uFog.w * distance(uCameraPosition, vWorld)));
  oColor = vec4(color, vColor.a * tex.a);
}
)";

// Uses the same attribute locations as the mesh vertex shader, 0 for position and 3 to 6 for the
// matrix columns, so one vertex layout can serve both. The model transform has to match the one
// there, or shadows drift away from the surfaces that cast them.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
  gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0));
}
)";

// No colour output is declared: depth comes from the interpolated gl_Position, so the body can
// stay empty.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The corners come from gl_VertexID, so a quad needs ids 0 to 3, in triangle strip order, and the
// attributes must advance per instance. Corners lie at ±0.5, which makes iPositionSize.w the full
// edge length. A quarter turn takes corner (0.5, -0.5) to (0.5, 0.5), counter-clockwise in the
// camera plane. vUv uses the unrotated corner, so the picture turns with the quad.
const char* const kBillboardVertex = R"(#version 330 core
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in float iRotation;
uniform mat4 uViewProj;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vUv;
out vec4 vColor;
const vec2 kCorners[4] = vec2[](vec2(-0.5, -0.5), vec2(0.5, -0.5), vec2(-0.5, 0.5), vec2(0.5, 0.5));
void main() {
  vec2 c = kCorners[gl_VertexID];
  float s = sin(iRotation), k = cos(iRotation);
  vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
  vec3 world = iPositionSize.xyz + (uCameraRight * r.x + uCameraUp * r.y) * iPositionSize.w;
  vUv = c + 0.5;
  vColor = iColor;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// Positions are already in world space, so no model matrix or camera axes are applied.
const char* const kRibbonVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Only rgb is decoded, as alpha is coverage and already linear. vColor multiplies after the decode
// and so counts as linear: a texel of 0.5 gives about 0.22 under a white tint.
const char* const kUnlitFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  oColor = vec4(pow(t.rgb, vec3(2.2)), t.a) * vColor;
}
)";

// Needs a draw of three vertices and no attributes. Ids 0, 1 and 2 give p = (0,0), (2,0) and
// (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3). The part inside the screen gets vUv from
// 0 to 1, with no diagonal seam as two triangles would have.
const char* const kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Four bilinear taps one texel out average a 4×4 block of the source.
#define IH_BOX4                                                           \
  "vec3 Box4(sampler2D s, vec2 uv, vec2 texel) {\n"                       \
  "  vec4 o = texel.xyxy * vec4(-1.0, -1.0, 1.0, 1.0);\n"                 \
  "  return 0.25 * (texture(s, uv + o.xy).rgb + texture(s, uv + o.zy).rgb +\n" \
  "                 texture(s, uv + o.xw).rgb + texture(s, uv + o.zw).rgb);\n" \
  "}\n"

const char* const kBloomPrefilterFragment =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "uniform sampler2D uSource;\n"
    "uniform vec2 uTexel;\n"
    "uniform float uThreshold;\n"
    "out vec4 oColor;\n" IH_BOX4 R"(
void main() {
  vec3 c = min(Box4(uSource, vUv, uTexel), vec3(64.0));  // single hot pixels must not flare
  float brightness = max(c.r, max(c.g, c.b));
  // Soft knee around the threshold.
  float knee = max(uThreshold * 0.5, 1e-4);
  float soft = clamp(brightness - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee);
  float contribution = max(soft, brightness - uThreshold) / max(brightness, 1e-4);
  oColor = vec4(c * contribution, 1.0);
}
)";

// When the target is half the source's size, each pixel centre falls on a corner shared by four
// source texels. The taps one texel away land on such corners too, so each averages 2×2 texels.
const char* const kBloomDownFragment =
    "#version 330 core\n"
    "in vec2 vUv;\n"
    "uniform sampler2D uSource;\n"
    "uniform vec2 uTexel;\n"
    "out vec4 oColor;\n" IH_BOX4 R"(
void main() { oColor = vec4(Box4(uSource, vUv, uTexel), 1.0); }
)";

// The components of d are texel x, texel y, minus texel x and zero, so its swizzles reach all
// eight neighbours. Corners weigh 1, edges 2 and the centre 4, in all 16; dividing by that keeps
// the brightness unchanged.
const char* const kBloomUpFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;
out vec4 oColor;
void main() {
  // 3×3 tent over the smaller level, added onto the larger one by blending.
  vec4 d = uTexel.xyxy * vec4(1.0, 1.0, -1.0, 0.0);
  vec3 s = texture(uSource, vUv - d.xy).rgb;
  s += texture(uSource, vUv - d.wy).rgb * 2.0;
  s += texture(uSource, vUv - d.zy).rgb;
  s += texture(uSource, vUv + d.zw).rgb * 2.0;
  s += texture(uSource, vUv).rgb * 4.0;
  s += texture(uSource, vUv + d.xw).rgb * 2.0;
  s += texture(uSource, vUv + d.zy).rgb;
  s += texture(uSource, vUv + d.wy).rgb * 2.0;
  s += texture(uSource, vUv + d.xy).rgb;
  oColor = vec4(s * (1.0 / 16.0), 1.0);
}
)";

// Bloom and vignette work on linear colour, then the clamp cuts highlights and keeps negatives out
// of pow. With vignette (0.4, 0.2) the middle of a side edge has d = 0.6, so it keeps 0.64 of the
// picture, and a corner keeps 0.28. Noise comes after the sRGB encoding because banding arises
// from the 8-bit steps of the encoded value.
const char* const kCompositeFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomIntensity;  // 0 when bloom is off
uniform vec3 uVignetteColor;    // linear
uniform vec2 uVignette;         // intensity, smoothness
out vec4 oColor;

vec3 LinearToSrgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
  vec3 c = texture(uScene, vUv).rgb;
  if (uBloomIntensity > 0.0) c += texture(uBloom, vUv).rgb * uBloomIntensity;
  if (uVignette.x > 0.0) {
    vec2 d = abs(vUv - 0.5) * uVignette.x * 3.0;
    float keep = pow(clamp(1.0 - dot(d, d), 0.0, 1.0), uVignette.y * 5.0);
    c *= mix(uVignetteColor, vec3(1.0), keep);
  }
  c = LinearToSrgb(clamp(c, 0.0, 1.0));
  // Half a step of noise hides banding in dark gradients.
  float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  oColor = vec4(c + (noise - 0.5) / 255.0, 1.0);
}
)";

// Both branches give uHorizon at dir.y = 0, so there is no seam, and negating dir.y below keeps
// pow's base from going negative. Exponents under 1 make the colour change fastest near the
// horizon: at dir.y = 0.1 the blend is already 25% towards uTop.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vUv;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uRight;    // camera right, times the half-width of the view at distance 1
uniform vec3 uUp;       // camera up, times the half-height
uniform vec3 uForward;
out vec4 oColor;
void main() {
  vec3 dir = normalize(uForward + uRight * (vUv.x * 2.0 - 1.0) + uUp * (vUv.y * 2.0 - 1.0));
  // A soft band of haze at the horizon, deepening upwards and darkening below.
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.4));
  oColor = vec4(c, 1.0);
}
)";

}  // namespace ih::shaders
