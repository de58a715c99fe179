// Streams, indices and draws of the GL device: where the stored Direct3D state becomes GL state.
//
// A draw builds the fixed-function key, finds its program (compiled once), refreshes that program's
// uniforms only when some state changed since it last drew, points the vertex array at stream 0 in
// the layout of the current FVF or shader declaration, binds the stages' textures and samplers, sets
// blending, depth, culling and masks, and draws. Nothing here allocates once the program exists.
#include <cmath>
#include <cstring>

#include "gfx/GlBuffers.h"
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlTexture.h"

namespace gfx {
namespace {

// Float-valued states such as fog start or LOD bias arrive as the raw bits of a 32-bit word.
// Copying the bytes reinterprets them without breaking aliasing rules: 0x3F800000 gives 1.0, where
// a numeric cast would give 1065353216.
float FloatOf(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Unpacks an ARGB word into RGBA floats from 0 to 1: 0x80FF0000 becomes (1, 0, 0, 0.502).
void ColorToVec(Color c, float out[4]) {
  out[0] = float((c >> 16) & 0xFF) / 255.0f;
  out[1] = float((c >> 8) & 0xFF) / 255.0f;
  out[2] = float(c & 0xFF) / 255.0f;
  out[3] = float(c >> 24) / 255.0f;
}

uint32_t Rs(const GlPipelineState& p, RenderState s) { return p.renderStates[uint32_t(s)]; }
uint32_t Ts(const GlPipelineState& p, uint32_t stage, TextureStageState s) {
  return p.stageStates[stage][uint32_t(s)];
}

// BothSrcAlpha and BothInvSrcAlpha have no case here and come out as GL_ONE; SetFixedState then
// replaces the source and destination factors together.
GLenum BlendFactor(uint32_t b) {
  switch (b) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(uint32_t op) {
  switch (op) {
    case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOperation::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOperation::Min: return GL_MIN;
    case BlendOperation::Max: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// GL numbers its eight comparisons consecutively in Direct3D's order, so the distance from Never
// carries over: three above Cmp::Never is GL_NEVER + 3, which is GL_LEQUAL. A value outside the
// range also gives GL_LEQUAL.
GLenum CompareFunc(uint32_t c) {
  return c >= Cmp::Never && c <= Cmp::Always ? GLenum(GL_NEVER + (c - Cmp::Never)) : GL_LEQUAL;
}

GLint AddressMode(uint32_t a, const GlFunctions& gl) {
  switch (a) {
    case TextureAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp: return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border: return GL_CLAMP_TO_BORDER;
    // Without support for mirroring once, the repeating mirror stands in; the two agree for
    // coordinates from -1 to 1 and differ beyond.
    case TextureAddress::MirrorOnce: return gl.hasMirrorClampToEdge ? 0x8743 : GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
  }
}

// Direct3D sets the filter within a level and the one between levels separately, while GL has one
// value for both: Linear with a Point mip filter gives GL_LINEAR_MIPMAP_NEAREST. Any other mip
// value, None included, yields a filter that reads the base level only. Anisotropic counts as
// linear.
GLint MinFilter(uint32_t min, uint32_t mip) {
  const bool linear = min == TextureFilter::Linear || min == TextureFilter::Anisotropic;
  switch (mip) {
    case TextureFilter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case TextureFilter::Linear:
    case TextureFilter::Anisotropic: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
  }
}

// Direct3D counts primitives and GL counts vertices: 4 triangles need 12 vertices as a list but 6
// as a strip or fan. A type outside the enum yields 0 vertices.
GLenum PrimitiveMode(PrimitiveType type, uint32_t count, GLsizei* vertices) {
  switch (type) {
    case PrimitiveType::PointList: *vertices = GLsizei(count); return GL_POINTS;
    case PrimitiveType::LineList: *vertices = GLsizei(count * 2); return GL_LINES;
    case PrimitiveType::LineStrip: *vertices = GLsizei(count + 1); return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: *vertices = GLsizei(count * 3); return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: *vertices = GLsizei(count + 2); return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: *vertices = GLsizei(count + 2); return GL_TRIANGLE_FAN;
  }
  *vertices = 0;
  return GL_TRIANGLES;
}

const GlVertexShader* ShaderOf(const GlPipelineState& pipe, uint32_t handle) {
  if (!IsVertexShaderHandle(handle)) return nullptr;
  // Handles start one above the base, so base + 1 is slot 0. The base itself wraps round to the
  // largest uint32_t and fails the range check below.
  const uint32_t i = handle - kVertexShaderHandleBase - 1;
  return i < kMaxVertexShaders && pipe.shaders[i].used ? &pipe.shaders[i] : nullptr;
}

// Collects the states that change the generated program's text. Values that merely feed it, such
// as colours, matrices and the alpha reference, go through UploadUniforms instead and cost no new
// program. Fields that cannot matter for this draw are left as constructed, so that states which
// draw alike share one program.
FixedFunctionKey MakeKey(const GlPipelineState& pipe, const GlVertexShader* shader) {
  FixedFunctionKey k;
  if (shader) {
    k.vertexShader = pipe.vertexShader;
  } else {
    k.fvf = pipe.vertexShader;
    // XyzRhw vertices are already transformed and carry their final colours, so they are never
    // lit, whatever the Lighting state says.
    const bool lit = Rs(pipe, RenderState::Lighting) && (k.fvf & Fvf::PositionMask) != Fvf::XyzRhw;
    k.lighting = lit;
    if (lit) {
      // Only light 0 takes part, and only as a directional light; with any other type the key says
      // that no light is on, while the lighting path itself stays selected.
      k.lightEnabled = pipe.lightEnabled[0] && pipe.lights[0].Type == LightType::Directional;
      k.normalizeNormals = Rs(pipe, RenderState::NormalizeNormals) != 0;
      k.colorVertex = Rs(pipe, RenderState::ColorVertex) != 0;
      k.diffuseSource = uint8_t(Rs(pipe, RenderState::DiffuseMaterialSource));
      k.ambientSource = uint8_t(Rs(pipe, RenderState::AmbientMaterialSource));
      k.emissiveSource = uint8_t(Rs(pipe, RenderState::EmissiveMaterialSource));
    }
  }
  k.specularEnable = Rs(pipe, RenderState::SpecularEnable) != 0;
  if (Rs(pipe, RenderState::FogEnable)) {
    const uint32_t table = Rs(pipe, RenderState::FogTableMode);
    // Table fog wins over vertex fog when both are set, and the key keeps just the mode that
    // applies.
    k.fogMode = uint8_t(table != FogMode::None ? table : Rs(pipe, RenderState::FogVertexMode));
  }
  if (Rs(pipe, RenderState::AlphaTestEnable)) k.alphaFunc = uint8_t(Rs(pipe, RenderState::AlphaFunc));
  for (uint32_t s = 0; s < uint32_t(kFixedFunctionStages); ++s) {
    FixedFunctionStage& st = k.stages[s];
    st.colorOp = uint8_t(Ts(pipe, s, TextureStageState::ColorOp));
    if (st.colorOp == TextureOp::Disable) break;  // later stages are off too and need no key bits
    st.colorArg1 = uint8_t(Ts(pipe, s, TextureStageState::ColorArg1));
    st.colorArg2 = uint8_t(Ts(pipe, s, TextureStageState::ColorArg2));
    st.alphaOp = uint8_t(Ts(pipe, s, TextureStageState::AlphaOp));
    st.alphaArg1 = uint8_t(Ts(pipe, s, TextureStageState::AlphaArg1));
    st.alphaArg2 = uint8_t(Ts(pipe, s, TextureStageState::AlphaArg2));
    // With a vertex shader, stage s reads the shader's output set s. Otherwise the state names the
    // set, and its low three bits limit it to 0 to 7.
    st.texCoordSet = shader ? uint8_t(s) : uint8_t(Ts(pipe, s, TextureStageState::TexCoordIndex) & 7);
    // Part of the key because a stage without a texture needs different program text, so setting
    // or clearing a texture can switch programs.
    st.textured = pipe.textures[s] != nullptr;
  }
  return k;
}

// Inverse transpose of the upper 3 x 3 of m, written into the upper 3 x 3 of out (row-major).
void NormalMatrix(const Matrix& m, Matrix& out) {
  // All nine elements are read before out is written, so m and out may be the same matrix.
  const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32,
              i = m._33;
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  // A singular matrix, for example one that scales an axis to 0, gives zero normals here instead
  // of infinities. For a scale of (2, 1, 1) det is 2 and the diagonal becomes (0.5, 1, 1), which
  // keeps normals perpendicular to the stretched surface.
  const float inv = det != 0 ? 1.0f / det : 0.0f;
  // inverse = adjugate / det; its transpose is the cofactor matrix / det.
  out = Matrix{};
  out._11 = A * inv;
  out._12 = B * inv;
  out._13 = C * inv;
  out._21 = -(b * i - c * h) * inv;
  out._22 = (a * i - c * g) * inv;
  out._23 = -(a * h - b * g) * inv;
  out._31 = (b * f - c * e) * inv;
  out._32 = -(a * f - c * d) * inv;
  out._33 = (a * e - b * d) * inv;
}

// In Direct3D's row-vector convention the left factor applies first, so Multiply(world, view)
// takes a vertex through world and then view.
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return r;
}

// glUniform writes to the program in use, so Prepare calls UseProgram first. A uniform the program
// does not have is at location -1, which GL ignores, so no test is needed for it.
void UploadUniforms(GlDevice& device, GlProgram& program) {
  const GlFunctions& gl = device.core.gl;
  const GlPipelineState& pipe = device.pipe;
  const GlProgramUniforms& u = program.uniforms;
  const Viewport& vp = pipe.viewport;
  // An empty viewport counts as one pixel, which keeps the divisions below finite.
  const float w = float(vp.Width ? vp.Width : 1), h = float(vp.Height ? vp.Height : 1);
  // 63/64 of half a pixel: see the fixup in the generated programs. With an upper-left clip origin
  // and a 0..1 depth range GL already agrees with Direct3D; otherwise y is negated so that the top
  // of the picture lands in GL's row 0, and depth 0..1 is mapped to GL's -1..1.
  const bool upperLeft = device.core.upperLeftClip;
  // Clip space is 2 units wide, so half a pixel of a 640-wide viewport is 1/640, and the x shift
  // comes to about 0.001538. The last two values carry the choice between the two clip
  // conventions.
  gl.Uniform4f(u.posFixup, (63.0f / 64.0f) / w, -(63.0f / 64.0f) / h, upperLeft ? 1.0f : -1.0f,
               upperLeft ? 0.0f : 1.0f);
  gl.Uniform4f(u.viewportRect, float(vp.X), float(vp.Y), w, h);
  float v[4];
  ColorToVec(Rs(pipe, RenderState::TextureFactor), v);
  gl.Uniform4fv(u.textureFactor, 1, v);
  // Stays on the 0 to 255 scale; only the low byte of the state counts.
  gl.Uniform1f(u.alphaRef, float(Rs(pipe, RenderState::AlphaRef) & 0xFF));
  ColorToVec(Rs(pipe, RenderState::FogColor), v);
  gl.Uniform4fv(u.fogColor, 1, v);
  gl.Uniform4f(u.fogParams, FloatOf(Rs(pipe, RenderState::FogStart)), FloatOf(Rs(pipe, RenderState::FogEnd)),
               FloatOf(Rs(pipe, RenderState::FogDensity)), 0.0f);
  // Programs made from a vertex shader get their transforms and lighting through the constant
  // registers, so the fixed-function uniforms below do not concern them.
  if (program.key.vertexShader) {
    gl.Uniform4fv(u.shaderConstants, GLsizei(kVertexShaderConstants), pipe.shaderConstants[0].data());
    return;
  }
  const Matrix worldView = Multiply(pipe.world, pipe.view);
  // The matrices are row-major but handed over untransposed, so GL sees their transpose. A matrix
  // times column vector in GLSL then equals Direct3D's row vector times matrix.
  gl.UniformMatrix4fv(u.worldView, 1, GL_FALSE, worldView.m());
  gl.UniformMatrix4fv(u.projection, 1, GL_FALSE, pipe.projection.m());
  if (program.key.lighting) {
    Matrix normal;
    NormalMatrix(worldView, normal);
    gl.UniformMatrix4fv(u.normalMatrix, 1, GL_FALSE, normal.m());
    const Light& light = pipe.lights[0];
    const Matrix& V = pipe.view;
    const Vector3& d = light.Direction;
    // Turns the direction by the upper 3 x 3 of the view matrix only, since a translation must not
    // move a direction. It ends up in view space, like the normals transformed by normalMatrix.
    float l[3] = {d.x * V._11 + d.y * V._21 + d.z * V._31, d.x * V._12 + d.y * V._22 + d.z * V._32,
                  d.x * V._13 + d.y * V._23 + d.z * V._33};
    const float len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    // Normalizes and reverses in one factor: (0, 0, 2) under an identity view has length 2, so s
    // is -0.5 and the result is (0, 0, -1). A zero direction stays zero instead of dividing by
    // zero.
    const float s = len > 0 ? -1.0f / len : 0.0f;  // towards the light
    l[0] *= s, l[1] *= s, l[2] *= s;
    gl.Uniform3fv(u.lightDir, 1, l);
    gl.Uniform4fv(u.lightDiffuse, 1, &light.Diffuse.r);
    gl.Uniform4fv(u.lightAmbient, 1, &light.Ambient.r);
    ColorToVec(Rs(pipe, RenderState::Ambient), v);
    gl.Uniform4fv(u.globalAmbient, 1, v);
    gl.Uniform4fv(u.matDiffuse, 1, &pipe.material.Diffuse.r);
    gl.Uniform4fv(u.matAmbient, 1, &pipe.material.Ambient.r);
    gl.Uniform4fv(u.matEmissive, 1, &pipe.material.Emissive.r);
  }
}

// Points one attribute of the vertex array at the bound buffer, unless it already points there.
void Attribute(const GlFunctions& gl, GlAppliedState& applied, GLuint buffer, GLuint location, GLint size, GLenum type,
               GLboolean normalized, uint32_t stride, uintptr_t offset) {
  const uint32_t bit = 1u << location;
  if (!(applied.enabled & bit)) {
    gl.EnableVertexAttribArray(location);
    applied.enabled |= bit;
  }
  // VertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER along with the layout, so the
  // buffer's name belongs to the comparison. Two buffers with the same layout still need a new
  // call.
  GlAppliedState::Attribute& a = applied.attributes[location];
  if (a.buffer == buffer && a.size == size && a.type == type && a.normalized == normalized && a.stride == stride &&
      a.offset == offset)
    return;
  gl.VertexAttribPointer(location, size, type, normalized, GLsizei(stride), reinterpret_cast<const void*>(offset));
  a = {buffer, size, type, normalized, stride, offset};
}

// Points the vertex array at stream 0 in the layout of an FVF code (attributes at the kAttrib*
// locations) or of a shader declaration (attribute N = register vN).
void BindStream(GlDevice& device, const GlVertexShader* shader, uintptr_t base) {
  const GlFunctions& gl = device.core.gl;
  const GlPipelineState& pipe = device.pipe;
  auto* vb = static_cast<GlVertexBuffer*>(pipe.stream0);
  const uint32_t stride = pipe.stream0Stride;
  const GLuint buffer = vb->name();
  // Has to come before the first Attribute call, which captures this binding; the offsets passed
  // there are byte offsets into the buffer.
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
  GlAppliedState& applied = device.pipe.applied;
  if (!applied.known) {
    // Nothing is known of the vertex array yet: every attribute is set below.
    for (GLuint i = 0; i < 16; ++i) gl.DisableVertexAttribArray(i);
    applied.attributes.fill({});
    applied.enabled = 0;
    applied.constant = 0;
    applied.known = true;
  }
  // Gathers the locations this layout supplies. The loop at the end compares it with what the
  // vertex array has enabled from earlier draws.
  uint32_t enabled = 0;
  if (shader) {
    const VertexDeclaration& d = shader->declaration;
    for (int i = 0; i < d.elementCount; ++i) {
      const VertexElement& e = d.elements[size_t(i)];
      const uintptr_t at = base + e.offset;
      switch (e.type) {
        case VertexElementType::Float1: Attribute(gl, applied, buffer, e.reg, 1, GL_FLOAT, GL_FALSE, stride, at); break;
        case VertexElementType::Float2: Attribute(gl, applied, buffer, e.reg, 2, GL_FLOAT, GL_FALSE, stride, at); break;
        case VertexElementType::Float3: Attribute(gl, applied, buffer, e.reg, 3, GL_FLOAT, GL_FALSE, stride, at); break;
        case VertexElementType::Float4: Attribute(gl, applied, buffer, e.reg, 4, GL_FLOAT, GL_FALSE, stride, at); break;
        // GL's BGRA size reads the ARGB word's bytes as (R, G, B, A), as the declaration means.
        case VertexElementType::Color: Attribute(gl, applied, buffer, e.reg, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at); break;
        // Not normalized, unlike Color: the shader sees 0 to 255, the form that suits indices.
        case VertexElementType::UByte4: Attribute(gl, applied, buffer, e.reg, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at); break;
        case VertexElementType::Short2: Attribute(gl, applied, buffer, e.reg, 2, GL_SHORT, GL_FALSE, stride, at); break;
        case VertexElementType::Short4: Attribute(gl, applied, buffer, e.reg, 4, GL_SHORT, GL_FALSE, stride, at); break;
      }
      enabled |= 1u << e.reg;
    }
  } else {
    const uint32_t fvf = pipe.vertexShader;
    // An FVF vertex has its parts in a fixed order, so at walks forward by the size of each part
    // present. Position, normal, diffuse and one 2-float texture set lie at bytes 0, 12, 24 and
    // 28, and the vertex ends at 36.
    uintptr_t at = base;
    if ((fvf & Fvf::PositionMask) == Fvf::XyzRhw) {
      Attribute(gl, applied, buffer, kAttribPosition, 4, GL_FLOAT, GL_FALSE, stride, at);
      at += 16;
    } else {
      Attribute(gl, applied, buffer, kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, at);
      // The position may be followed by blend weights. They are not bound to an attribute, but
      // their bytes must be skipped for the later parts to line up.
      at += FvfVertexSize(fvf & Fvf::PositionMask);
    }
    enabled |= 1u << kAttribPosition;
    if (fvf & Fvf::Normal) {
      Attribute(gl, applied, buffer, kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, at);
      enabled |= 1u << kAttribNormal;
      at += 12;
    }
    // Point size is skipped in the same way; it has no attribute.
    if (fvf & Fvf::PSize) at += 4;
    if (fvf & Fvf::Diffuse) {
      Attribute(gl, applied, buffer, kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
      enabled |= 1u << kAttribDiffuse;
      at += 4;
    }
    if (fvf & Fvf::Specular) {
      Attribute(gl, applied, buffer, kAttribSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at);
      enabled |= 1u << kAttribSpecular;
      at += 4;
    }
    const uint32_t sets = (fvf & Fvf::TexCountMask) >> Fvf::TexCountShift;
    for (uint32_t i = 0; i < sets && i < 8; ++i) {
      // Each set has a two-bit size code starting at bit 16, and the codes do not run in order: 0
      // means 2 floats, 1 means 3, 2 means 4 and 3 means 1. Set 1 is read from bits 18 and 19.
      static constexpr GLint kSize[4] = {2, 3, 4, 1};
      const GLint size = kSize[(fvf >> (16 + 2 * i)) & 3u];
      Attribute(gl, applied, buffer, GLuint(kAttribTexCoord0 + i), size, GL_FLOAT, GL_FALSE, stride, at);
      enabled |= 1u << (kAttribTexCoord0 + i);
      at += uintptr_t(size) * 4;
    }
  }
  // Inputs the stream does not supply read (0, 0, 0, 1).
  for (GLuint i = 0; i < 16; ++i) {
    // When a draw no longer supplies an input the previous one did, its array is switched off and
    // its constant set again, because its constant bit was cleared while the array was enabled.
    // Further draws with the same layout make no calls here.
    const uint32_t bit = 1u << i;
    if (enabled & bit) continue;
    if (applied.enabled & bit) {
      gl.DisableVertexAttribArray(i);
      applied.enabled &= ~bit;
    }
    if (!(applied.constant & bit)) {
      gl.VertexAttrib4f(i, 0, 0, 0, 1);
      applied.constant |= bit;
    }
  }
  // An enabled array does not keep the constant it hides.
  applied.constant &= ~enabled;
}

void BindStages(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  const GlPipelineState& pipe = device.pipe;
  for (uint32_t s = 0; s < uint32_t(kFixedFunctionStages); ++s) {
    // Textures bind to the active unit, whereas BindSampler takes the unit as an argument.
    gl.ActiveTexture(GL_TEXTURE0 + s);
    auto* t = static_cast<GlTexture*>(pipe.textures[s]);
    gl.BindTexture(GL_TEXTURE_2D, t ? t->name() : 0);
    const GLuint sampler = pipe.samplers[s];
    gl.BindSampler(s, sampler);
    // An empty stage leaves the sampler's parameters and their record untouched, so the record
    // still holds when a texture comes back.
    if (!t) continue;
    GlAppliedState::Sampler want;
    want.wrapS = AddressMode(Ts(pipe, s, TextureStageState::AddressU), device.core.gl);
    want.wrapT = AddressMode(Ts(pipe, s, TextureStageState::AddressV), device.core.gl);
    // With a single level, a mipmapping filter would make GL treat the texture as incomplete if
    // its level range promised more, so mipmapping is turned off.
    const uint32_t mip = t->GetLevelCount() > 1 ? Ts(pipe, s, TextureStageState::MipFilter) : TextureFilter::None;
    want.minFilter = MinFilter(Ts(pipe, s, TextureStageState::MinFilter), mip);
    const uint32_t mag = Ts(pipe, s, TextureStageState::MagFilter);
    want.magFilter = mag == TextureFilter::Point || mag == TextureFilter::None ? GL_NEAREST : GL_LINEAR;
    want.lodBias = FloatOf(Ts(pipe, s, TextureStageState::MipMapLodBias));
    ColorToVec(Ts(pipe, s, TextureStageState::BorderColor), want.border.data());
    GlAppliedState& applied = device.pipe.applied;
    const uint32_t bit = 1u << s;
    // Sampler objects hold their parameters between draws, so the six calls below run only when
    // something differs or nothing is known yet.
    if ((applied.samplersKnown & bit) && applied.samplers[s] == want) continue;
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, want.wrapS);
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, want.wrapT);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, want.minFilter);
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, want.magFilter);
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, want.lodBias);
    gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, want.border.data());
    applied.samplers[s] = want;
    applied.samplersKnown |= bit;
  }
  // Code that binds a texture without choosing a unit, as CreateBackBuffer does, relies on unit 0
  // being active.
  gl.ActiveTexture(GL_TEXTURE0);
}

void SetFixedState(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  const GlPipelineState& pipe = device.pipe;
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, pipe.framebuffer);
  const Viewport& vp = pipe.viewport;
  gl.Viewport(GLint(vp.X), GLint(vp.Y), GLsizei(vp.Width), GLsizei(vp.Height));
  gl.DepthRange(vp.MinZ, vp.MaxZ);
  // Rows run top first in every target, so the rectangle goes to GL as it is.
  const Rect& r = pipe.scissor;
  if (pipe.scissorOn && r.right > r.left && r.bottom > r.top) {
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  } else if (pipe.scissorOn) {
    // An empty rectangle lets nothing through.
    gl.Enable(GL_SCISSOR_TEST);
    // Skipping the scissor here would draw everything, the opposite of what an empty rectangle
    // asks for.
    gl.Scissor(0, 0, 0, 0);
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }

  if (Rs(pipe, RenderState::AlphaBlendEnable)) {
    gl.Enable(GL_BLEND);
    const uint32_t src = Rs(pipe, RenderState::SrcBlend);
    GLenum s = BlendFactor(src), d = BlendFactor(Rs(pipe, RenderState::DestBlend));
    // These two source modes set both factors and override whatever DestBlend says.
    if (src == Blend::BothSrcAlpha) s = GL_SRC_ALPHA, d = GL_ONE_MINUS_SRC_ALPHA;
    if (src == Blend::BothInvSrcAlpha) s = GL_ONE_MINUS_SRC_ALPHA, d = GL_SRC_ALPHA;
    gl.BlendFunc(s, d);
    gl.BlendEquation(BlendEquation(Rs(pipe, RenderState::BlendOp)));
  } else {
    gl.Disable(GL_BLEND);
  }

  // No depth surface bound behaves as depth testing off.
  if (Rs(pipe, RenderState::ZEnable) != ZBuffer::False && pipe.depthStencil) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(CompareFunc(Rs(pipe, RenderState::ZFunc)));
    gl.DepthMask(Rs(pipe, RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  } else {
    gl.Disable(GL_DEPTH_TEST);
    // GL writes no depth while the test is off, so the write state is not consulted in this
    // branch.
    gl.DepthMask(GL_FALSE);
  }

  // Direct3D culls by on-screen winding. An upper-left clip origin keeps GL's facing as on screen;
  // the negated y used without it mirrors the winding.
  const uint32_t cull = Rs(pipe, RenderState::CullMode);
  if (cull == Cull::None) {
    gl.Disable(GL_CULL_FACE);
  } else {
    const bool cullClockwise = cull == Cull::Cw;
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // GL culls back faces, so the front is set to the winding that must survive. Culling clockwise
    // with an upper-left origin makes counter-clockwise the front; without that origin the winding
    // arrives mirrored and the front becomes GL_CW.
    gl.FrontFace(cullClockwise == device.core.upperLeftClip ? GL_CCW : GL_CW);
  }
  const uint32_t mask = Rs(pipe, RenderState::ColorWriteEnable);
  gl.ColorMask(mask & ColorWrite::Red, mask & ColorWrite::Green ? 1 : 0, mask & ColorWrite::Blue ? 1 : 0,
               mask & ColorWrite::Alpha ? 1 : 0);
  const uint32_t fill = Rs(pipe, RenderState::FillMode);
  gl.PolygonMode(GL_FRONT_AND_BACK, fill == Fill::Point ? GL_POINT : fill == Fill::Wireframe ? GL_LINE : GL_FILL);
}

// Everything before the draw call itself; false when nothing can be drawn.
bool Prepare(GlDevice& device, uintptr_t streamOffset) {
  GlPipelineState& pipe = device.pipe;
  if (!pipe.stream0 || pipe.stream0Stride == 0) return false;
  const GlVertexShader* shader = ShaderOf(pipe, pipe.vertexShader);
  if (IsVertexShaderHandle(pipe.vertexShader) && !shader) return false;
  // Without a shader the value is an FVF code, and one with no position has nothing to place the
  // vertices by.
  if (!shader && (pipe.vertexShader & Fvf::PositionMask) == 0) return false;
  const FixedFunctionKey key = MakeKey(pipe, shader);
  const GlFunctions& gl = device.core.gl;
  // Find may have to compile, which needs the context current.
  device.MakeCurrent();
  GlProgram* program = pipe.programs.Find(gl, key, shader ? std::string_view(shader->glsl) : std::string_view());
  if (!program) return false;
  gl.UseProgram(program->program);
  // Uniform values live in each GL program, so each remembers the state serial it last received. A
  // program that comes back after others have drawn is refreshed only if the state has changed
  // since its own last upload.
  if (program->uploadedSerial != pipe.serial) {
    UploadUniforms(device, *program);
    program->uploadedSerial = pipe.serial;
  }
  // Must be bound before BindStream, whose attribute calls act on the current vertex array.
  gl.BindVertexArray(pipe.vao);
  BindStream(device, shader, streamOffset);
  BindStages(device);
  SetFixedState(device);
  return true;
}

}  // namespace

HResult GlDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  // The pointer is stored without taking a reference; the buffer's destructor calls PipelineForget
  // for this reason.
  pipe.stream0 = buffer;
  pipe.stream0Stride = stride;
  return S_OK;
}

HResult GlDevice::SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) {
  pipe.indices = buffer;
  // Only remembered here: DrawIndexedPrimitive hands it to GL, which adds it to each index.
  pipe.baseVertexIndex = baseVertexIndex;
  return S_OK;
}

HResult GlDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  // A draw of nothing succeeds even with no stream set, because this comes before the checks on
  // the buffer.
  if (primitiveCount == 0) return S_OK;
  GLsizei vertices = 0;
  const GLenum mode = PrimitiveMode(type, primitiveCount, &vertices);
  if (!pipe.stream0) return D3DERR_INVALIDCALL;
  // Reading past the buffer is refused rather than left to the driver.
  const uint64_t end = (uint64_t(startVertex) + uint64_t(vertices)) * pipe.stream0Stride;
  // A draw may end exactly at the last byte: 2 listed triangles from vertex 4 with stride 20 need
  // (4 + 6) * 20 = 200 bytes. A stride of 0 passes here and is refused by Prepare.
  if (end > static_cast<GlVertexBuffer*>(pipe.stream0)->length()) return D3DERR_INVALIDCALL;
  if (!Prepare(*this, 0)) return D3DERR_INVALIDCALL;
  core.gl.DrawArrays(mode, GLint(startVertex), vertices);
  return S_OK;
}

HResult GlDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t, uint32_t, uint32_t startIndex,
                                       uint32_t primitiveCount) {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  if (primitiveCount == 0) return S_OK;
  auto* ib = static_cast<GlIndexBuffer*>(pipe.indices);
  if (!ib || !pipe.stream0) return D3DERR_INVALIDCALL;
  GLsizei count = 0;
  const GLenum mode = PrimitiveMode(type, primitiveCount, &count);
  // Any format other than Index32 is read as 16-bit indices.
  const uint32_t indexSize = ib->format() == Format::Index32 ? 4 : 2;
  if ((uint64_t(startIndex) + uint64_t(count)) * indexSize > ib->length()) return D3DERR_INVALIDCALL;
  if (!Prepare(*this, 0)) return D3DERR_INVALIDCALL;
  // The element binding is stored in the vertex array, so this has to follow Prepare, which binds
  // the array. The draw call then takes a byte offset: index 6 of a 16-bit buffer lies at 12.
  core.gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
  core.gl.DrawElementsBaseVertex(mode, count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(uintptr_t(startIndex) * indexSize),
                                 GLint(pipe.baseVertexIndex));
  return S_OK;
}

HResult GlDevice::DrawPrimitiveUP(PrimitiveType, uint32_t, const void*, uint32_t) {
  // No caller draws from its own memory; every draw goes through a pooled buffer.
  if (!core.inScene) return D3DERR_INVALIDCALL;
  return E_NOTIMPL;
}

}  // namespace gfx
