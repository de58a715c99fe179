/*
 * Turns a FixedFunctionKey into the text of a vertex program and a fragment program. The vertex
 * text either wraps a supplied shader or is built from the vertex format, and both forms write the
 * same vColor, vTex and vFogDepth outputs, which the fragment text declares as inputs, so the
 * names must stay in step. The fragment text runs the texture stages in order, then adds specular,
 * applies fog and tests alpha. Small helpers translate arguments, operations and comparisons into
 * expressions over names that the generated main() has already declared.
 */
#include "gfx/FixedFunctionShader.h"

#include <cstring>

namespace gfx {
namespace {

// The clip-position fixup shared by generated and translated vertex programs: Direct3D puts pixel
// centres on integer coordinates, GL half a pixel further on, so positions move by (almost) half a
// pixel; the factor 63/64 that the device puts in ffPosFixup.xy keeps edges that fall exactly on a
// pixel centre on the side Direct3D's fill rule gives them. z and y follow the back buffer's
// conventions (depth 0..1, top row first), chosen by the device.
constexpr const char* kVertexCommon = R"(
uniform vec4 ffPosFixup;  // x, y: shift per unit of w; z: y sign; w: 1 to map depth 0..1 to -1..1
out vec4 vColor0;
out vec4 vColor1;
out vec4 vTex0;
out vec4 vTex1;
out float vFogDepth;
vec4 FfFixup(vec4 p) {
  p.x += ffPosFixup.x * p.w;
  p.y = (p.y + ffPosFixup.y * p.w) * ffPosFixup.z;
  if (ffPosFixup.w != 0.0) p.z = 2.0 * p.z - p.w;
  return p;
}
)";

void Append(std::string& s, std::string_view a) { s.append(a.data(), a.size()); }

std::string Num(int v) { return std::to_string(v); }

int TexCoordSets(uint32_t fvf) { return int((fvf & Fvf::TexCountMask) >> Fvf::TexCountShift); }

// GLSL of a material colour source: the vertex colour when asked for and present, else the material.
std::string ColorSource(uint32_t source, bool colorVertex, uint32_t fvf, const char* material) {
  // The attribute is named only if the format has it, since FixedFunctionVertexSource declares it
  // under the same fvf bit. Without that test the text would use an undeclared name and fail to
  // compile.
  if (colorVertex && source == MaterialSource::Color1 && (fvf & Fvf::Diffuse)) return "inDiffuse";
  if (colorVertex && source == MaterialSource::Color2 && (fvf & Fvf::Specular)) return "inSpecular";
  return material;
}

std::string ArgExpr(uint8_t arg) {
  std::string base;
  switch (arg & TextureArg::SelectMask) {
    case TextureArg::Diffuse: base = "vColor0"; break;
    case TextureArg::Current: base = "prev"; break;
    case TextureArg::Texture: base = "tex"; break;
    case TextureArg::TFactor: base = "ffTextureFactor"; break;
    case TextureArg::Specular: base = "vColor1"; break;
    default: base = "vec4(0.0)"; break;  // the temporary register is never written here
  }
  // Replication comes before the complement, so diffuse with both flags gives (vec4(1.0) -
  // vec4((vColor0).a)), one minus the alpha.
  if (arg & TextureArg::AlphaReplicate) base = "vec4((" + base + ").a)";
  if (arg & TextureArg::Complement) base = "(vec4(1.0) - " + base + ")";
  return base;
}

// One operation on either the colour (component ".rgb") or the alpha (".a") of the arguments.
std::string OpExpr(uint8_t op, const std::string& a1, const std::string& a2, const char* c) {
  // The brackets make the component apply to the whole argument. The returned expression has none
  // of its own, so a caller must place it where precedence cannot break it, as the clamp() calls
  // do.
  const std::string x = "(" + a1 + ")" + c, y = "(" + a2 + ")" + c;
  switch (op) {
    case TextureOp::SelectArg1: return x;
    case TextureOp::SelectArg2: return y;
    case TextureOp::Modulate2x: return x + " * " + y + " * 2.0";
    case TextureOp::Modulate4x: return x + " * " + y + " * 4.0";
    case TextureOp::Add: return x + " + " + y;
    case TextureOp::AddSigned: return x + " + " + y + " - 0.5";
    // The outer brackets are needed for the doubling to cover the whole sum.
    case TextureOp::AddSigned2x: return "(" + x + " + " + y + " - 0.5) * 2.0";
    case TextureOp::Subtract: return x + " - " + y;
    // For inputs in 0..1 the result stays there: 0.5 and 0.5 give 1.0 - 0.25 = 0.75.
    case TextureOp::AddSmooth: return x + " + " + y + " - " + x + " * " + y;
    // mix() returns its second operand at weight 1, so the first argument is passed second and
    // shows fully at alpha 1. The other mix() blends follow the same order.
    case TextureOp::BlendDiffuseAlpha: return "mix(" + y + ", " + x + ", vColor0.a)";
    case TextureOp::BlendTextureAlpha: return "mix(" + y + ", " + x + ", tex.a)";
    case TextureOp::BlendFactorAlpha: return "mix(" + y + ", " + x + ", ffTextureFactor.a)";
    case TextureOp::BlendCurrentAlpha: return "mix(" + y + ", " + x + ", prev.a)";
    // The first argument is added unscaled, as its colour is taken to be multiplied by alpha
    // already.
    case TextureOp::BlendTextureAlphaPM: return x + " + " + y + " * (1.0 - tex.a)";
    default: return x + " * " + y;  // Modulate, and the operations no caller uses
  }
}

// Must agree with OpExpr on which arguments appear in the text: StageReadsTexture relies on it to
// decide whether tex is sampled.
bool OpReadsArg(uint8_t op, int which) {
  switch (op) {
    case TextureOp::Disable: return false;
    case TextureOp::SelectArg1: return which == 1;
    case TextureOp::SelectArg2: return which == 2;
    default: return true;
  }
}

bool IsTexture(uint8_t arg) { return (arg & TextureArg::SelectMask) == TextureArg::Texture; }

// These operations use tex.a even when neither argument names the texture, so checking the
// arguments alone would miss them.
bool OpReadsTextureAlpha(uint8_t op) {
  return op == TextureOp::BlendTextureAlpha || op == TextureOp::BlendTextureAlphaPM;
}

// Gives the condition for keeping a pixel. It refers to a8, which the fragment text must declare
// first.
const char* CompareExpr(uint8_t func) {
  switch (func) {
    case Cmp::Never: return "false";
    case Cmp::Less: return "a8 < ffAlphaRef";
    case Cmp::Equal: return "a8 == ffAlphaRef";
    case Cmp::LessEqual: return "a8 <= ffAlphaRef";
    case Cmp::Greater: return "a8 > ffAlphaRef";
    case Cmp::NotEqual: return "a8 != ffAlphaRef";
    case Cmp::GreaterEqual: return "a8 >= ffAlphaRef";
    default: return "true";
  }
}

}  // namespace

// The pad bytes are compared too, so they must keep their zero initial value, or keys with equal
// state would differ.
bool FixedFunctionKey::operator==(const FixedFunctionKey& o) const {
  return std::memcmp(this, &o, sizeof *this) == 0;
}

uint32_t FixedFunctionKey::Hash() const {
  // FNV-1a over the bytes: the key is plain bytes with no padding.
  const auto* p = reinterpret_cast<const uint8_t*>(this);
  uint32_t h = 2166136261u;
  // Unsigned arithmetic wraps by definition. The hash covers the same bytes as operator==, so
  // equal keys have equal hashes.
  for (size_t i = 0; i < sizeof *this; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

bool StageReadsTexture(const FixedFunctionStage& s) {
  // A disabled colour operation switches off the whole stage, so its alpha operation is not looked
  // at.
  if (s.colorOp == TextureOp::Disable) return false;
  if (OpReadsTextureAlpha(s.colorOp) || OpReadsTextureAlpha(s.alphaOp)) return true;
  if ((OpReadsArg(s.colorOp, 1) && IsTexture(s.colorArg1)) ||
      (OpReadsArg(s.colorOp, 2) && IsTexture(s.colorArg2)))
    return true;
  return (OpReadsArg(s.alphaOp, 1) && IsTexture(s.alphaArg1)) ||
         (OpReadsArg(s.alphaOp, 2) && IsTexture(s.alphaArg2));
}

std::string FixedFunctionVertexSource(const FixedFunctionKey& key, std::string_view shaderGlsl) {
  std::string s = "#version 330 core\n";
  if (key.vertexShader != 0) {
    // The supplied text must come before main(), which calls its RunVertexShader() and reads its
    // vsOut variables. Nothing from fvf, lighting or texCoordSet is used on this path.
    Append(s, shaderGlsl);
    Append(s, kVertexCommon);
    // Direct3D clamps the colour outputs; the stages read oT<stage> whatever TEXCOORDINDEX says.
    Append(s, R"(
void main() {
  RunVertexShader();
  vColor0 = clamp(vsOutD0, 0.0, 1.0);
  vColor1 = clamp(vsOutD1, 0.0, 1.0);
  vTex0 = vsOutT[0];
  vTex1 = vsOutT[1];
  vFogDepth = vsOutPos.w;
  gl_Position = FfFixup(vsOutPos);
}
)");
    return s;
  }

  const uint32_t fvf = key.fvf;
  // Pre-transformed positions carry a fourth component and are declared vec4; the others are vec3
  // and get w = 1 in the text.
  const bool rhw = (fvf & Fvf::PositionMask) == Fvf::XyzRhw;
  const int sets = TexCoordSets(fvf);
  s += rhw ? "layout(location = 0) in vec4 inPosition;\n" : "layout(location = 0) in vec3 inPosition;\n";
  if (fvf & Fvf::Normal) s += "layout(location = 1) in vec3 inNormal;\n";
  if (fvf & Fvf::Diffuse) s += "layout(location = 2) in vec4 inDiffuse;\n";
  if (fvf & Fvf::Specular) s += "layout(location = 3) in vec4 inSpecular;\n";
  // Only sets the format contains are declared: two sets take locations 4 and 5.
  for (int i = 0; i < sets && i < 8; ++i)
    s += "layout(location = " + Num(kAttribTexCoord0 + i) + ") in vec4 inTex" + Num(i) + ";\n";
  Append(s, R"(
uniform mat4 ffWorldView;
uniform mat4 ffProjection;
uniform mat4 ffNormalMatrix;  // inverse transpose of the world-view matrix, upper 3 x 3 used
uniform vec4 ffViewportRect;  // x, y, width, height of the viewport in pixels
uniform vec3 ffLightDir;      // towards the light, camera space
uniform vec4 ffLightDiffuse;
uniform vec4 ffLightAmbient;
uniform vec4 ffGlobalAmbient;
uniform vec4 ffMatDiffuse;
uniform vec4 ffMatAmbient;
uniform vec4 ffMatEmissive;
)");
  // Declares the outputs and FfFixup, so it has to precede main().
  Append(s, kVertexCommon);
  s += "void main() {\n";
  // In a viewport at x = 0 of width 640, pixel 320 maps to 2 * 320 / 640 - 1 = 0. The y formula is
  // reversed because pixel rows count downwards. Multiplying by w cancels the later division by w,
  // and an input w of zero is replaced by 1 to avoid dividing by it.
  if (rhw) {
    // Pixel coordinates of the target; w = 1 / rhw restores perspective-correct interpolation.
    Append(s, R"(  float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
  vec2 ndc = vec2(2.0 * (inPosition.x - ffViewportRect.x) / ffViewportRect.z - 1.0,
                  1.0 - 2.0 * (inPosition.y - ffViewportRect.y) / ffViewportRect.w);
  gl_Position = FfFixup(vec4(ndc * w, inPosition.z * w, w));
  vFogDepth = w;
)");
  } else {
    // The camera-space position is kept in a variable because fog needs its z as well as the
    // projection.
    Append(s, R"(  vec4 eye = ffWorldView * vec4(inPosition, 1.0);
  gl_Position = FfFixup(ffProjection * eye);
  vFogDepth = eye.z;
)");
  }
  // A missing diffuse colour becomes white, so modulating by it changes nothing; a missing
  // specular colour becomes black, so adding it changes nothing.
  const std::string diffuseIn = (fvf & Fvf::Diffuse) ? "inDiffuse" : "vec4(1.0)";
  const std::string specularIn = (fvf & Fvf::Specular) ? "inSpecular" : "vec4(0.0)";
  if (key.lighting && !rhw) {
    const bool cv = key.colorVertex;
    const std::string cd = ColorSource(key.diffuseSource, cv, fvf, "ffMatDiffuse");
    const std::string ca = ColorSource(key.ambientSource, cv, fvf, "ffMatAmbient");
    const std::string ce = ColorSource(key.emissiveSource, cv, fvf, "ffMatEmissive");
    // Both sums always exist in the text, so the final colour line is the same with the light off
    // or without normals; diffuse light then stays zero.
    s += "  vec3 ambientLight = ffGlobalAmbient.rgb;\n  vec3 diffuseLight = vec3(0.0);\n";
    if (key.lightEnabled) {
      s += "  ambientLight += ffLightAmbient.rgb;\n";
      if (fvf & Fvf::Normal) {
        // Without NORMALIZENORMALS a scaled world matrix scales the diffuse term, as it does in
        // Direct3D.
        s += key.normalizeNormals ? "  vec3 n = normalize(mat3(ffNormalMatrix) * inNormal);\n"
                                  : "  vec3 n = mat3(ffNormalMatrix) * inNormal;\n";
        // max() stops surfaces facing away from the light from subtracting light.
        s += "  diffuseLight = ffLightDiffuse.rgb * max(dot(n, ffLightDir), 0.0);\n";
      }
    }
    // Alpha comes from the diffuse source alone; light does not affect it.
    s += "  vColor0 = vec4(clamp((" + ca + ").rgb * ambientLight + (" + cd + ").rgb * diffuseLight + (" +
         ce + ").rgb, 0.0, 1.0), (" + cd + ").a);\n";
    s += "  vColor1 = vec4(0.0);\n";
  } else {
    s += "  vColor0 = " + diffuseIn + ";\n  vColor1 = " + specularIn + ";\n";
  }
  // Every vTex output is written, even for a disabled stage. A stage asking for set 1 of a vertex
  // with one set gets the constant instead of an undeclared name.
  for (int st = 0; st < kFixedFunctionStages; ++st) {
    const int set = key.stages[st].texCoordSet;
    s += "  vTex" + Num(st) + " = " + (set < sets ? "inTex" + Num(set) : std::string("vec4(0.0, 0.0, 0.0, 1.0)")) +
         ";\n";
  }
  s += "}\n";
  return s;
}

std::string FixedFunctionFragmentSource(const FixedFunctionKey& key) {
  std::string s = R"(#version 330 core
in vec4 vColor0;
in vec4 vColor1;
in vec4 vTex0;
in vec4 vTex1;
in float vFogDepth;
uniform sampler2D ffTexture0;
uniform sampler2D ffTexture1;
uniform vec4 ffTextureFactor;
uniform float ffAlphaRef;   // 0..255
uniform vec4 ffFogColor;
uniform vec4 ffFogParams;   // start, end, density
out vec4 fragColor;
void main() {
  vec4 current = vColor0;
  vec4 prev;
  vec4 tex;
)";
  for (int st = 0; st < kFixedFunctionStages; ++st) {
    const FixedFunctionStage& g = key.stages[st];
    // Ends the chain rather than skipping one stage, so a later enabled stage does not run after a
    // disabled one.
    if (g.colorOp == TextureOp::Disable) break;
    const bool reads = StageReadsTexture(g);
    // The last finished stage's result stands. A stage with no texture bound still runs if it does
    // not read one.
    if (reads && !g.textured) break;
    // ArgExpr names prev for the current colour, so both the colour and the alpha statement read
    // the result of the stage before.
    s += "  prev = current;\n";
    if (reads) s += "  tex = texture(ffTexture" + Num(st) + ", vTex" + Num(st) + ".xy);\n";
    // Clamping after each stage gives the next one inputs in 0..1: Modulate2x of 0.8 and 0.8 gives
    // 1.28 and is cut to 1.
    s += "  current.rgb = clamp(" + OpExpr(g.colorOp, ArgExpr(g.colorArg1), ArgExpr(g.colorArg2), ".rgb") +
         ", 0.0, 1.0);\n";
    // With the alpha operation disabled, alpha passes through from the previous stage.
    if (g.alphaOp != TextureOp::Disable) {
      s += "  current.a = clamp(" + OpExpr(g.alphaOp, ArgExpr(g.alphaArg1), ArgExpr(g.alphaArg2), ".a") +
           ", 0.0, 1.0);\n";
    }
  }
  // Added after the stages, so textures do not tint it, and before fog, so fog covers it.
  if (key.specularEnable) s += "  current.rgb = clamp(current.rgb + vColor1.rgb, 0.0, 1.0);\n";
  // A fog factor of 1 leaves the colour alone and 0 gives pure fog colour. In linear mode with
  // start 10, end 50 and depth 20 it is (50 - 20) / 40 = 0.75. abs() makes the result independent
  // of the sign of the depth.
  switch (key.fogMode) {
    case FogMode::Linear:
      s += "  float fog = clamp((ffFogParams.y - abs(vFogDepth)) / (ffFogParams.y - ffFogParams.x), 0.0, 1.0);\n";
      break;
    case FogMode::Exp:
      s += "  float fog = exp(-ffFogParams.z * abs(vFogDepth));\n";
      break;
    case FogMode::Exp2:
      s += "  float fog = exp(-pow(ffFogParams.z * abs(vFogDepth), 2.0));\n";
      break;
    default: break;
  }
  // Fog changes rgb only, so the alpha test below sees the alpha the stages produced.
  if (key.fogMode != FogMode::None) s += "  current.rgb = mix(ffFogColor.rgb, current.rgb, fog);\n";
  // A test that always passes adds no code, so such programs contain no discard.
  if (key.alphaFunc != 0 && key.alphaFunc != Cmp::Always) {
    // Compared in 8-bit steps like the reference itself, so a reference of 100 cuts where it should.
    s += "  float a8 = floor(current.a * 255.0 + 0.5);\n";
    // The condition is negated because it says which pixels stay. Alpha 0.39 becomes floor(99.95)
    // = 99, so GreaterEqual with a reference of 100 discards it.
    s += std::string("  if (!(") + CompareExpr(key.alphaFunc) + ")) discard;\n";
  }
  s += "  fragColor = current;\n}\n";
  return s;
}

}  // namespace gfx
