/*
 * Runs a vertex shader given as GLSL text on an offscreen OpenGL 3.3 core context and returns what
 * it computed for each vertex. The constructor sets up the context, buffers and vertex layout once
 * and leaves the context current; if a step fails it stores an error text and stops. Run relies on
 * that setup being complete: it adds a main function to the text, draws the vertices as points
 * with rasterization off, and unpacks the values caught by transform feedback.
 */
#include "GlslRunner.h"

#include <SDL.h>

#include <cstring>

#include "gfx/GlFunctions.h"
#include "gfx/GlslBuild.h"

namespace gfx::test {

// The members start at null or zero, so the destructor can tell how far the setup got.
struct GlslRunner::Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlFunctions f;
  GLuint vao = 0, vertexBuffer = 0, captureBuffer = 0;
};

namespace {

// This order is the memory layout of a captured vertex, and Run unpacks by the same positions:
// tfPos at 0, the colours at 1 and 2, tfT0 to tfT7 at 3 to 10, tfMisc at 11. Twelve vectors are 48
// floats, within the 64 interleaved components OpenGL guarantees.
const char* const kVaryings[] = {"tfPos", "tfD0", "tfD1", "tfT0", "tfT1", "tfT2", "tfT3",
                                 "tfT4",  "tfT5", "tfT6", "tfT7", "tfMisc"};
constexpr int kCapturedVectors = 12;

// The caller's text comes before this and must define RunVertexShader and the vsOut variables. Fog
// and point size share one padded vector so that each output is a vec4.
constexpr const char* kMain = R"(
out vec4 tfPos, tfD0, tfD1, tfT0, tfT1, tfT2, tfT3, tfT4, tfT5, tfT6, tfT7, tfMisc;
void main() {
  RunVertexShader();
  tfPos = vsOutPos; tfD0 = vsOutD0; tfD1 = vsOutD1;
  tfT0 = vsOutT[0]; tfT1 = vsOutT[1]; tfT2 = vsOutT[2]; tfT3 = vsOutT[3];
  tfT4 = vsOutT[4]; tfT5 = vsOutT[5]; tfT6 = vsOutT[6]; tfT7 = vsOutT[7];
  tfMisc = vec4(vsOutFog, vsOutPts, 0.0, 0.0);
  gl_Position = vec4(0.0);
}
)";

}  // namespace

GlslRunner::GlslRunner() {
  // SDL picks its video driver during initialisation, so the hint has to come first; with it no
  // display is needed.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("SDL video: ") + SDL_GetError();
    return;
  }
  gl_ = new Gl;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  gl_->window = SDL_CreateWindow("shader test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (gl_->window) gl_->context = SDL_GL_CreateContext(gl_->window);
  if (!gl_->context) {
    error_ = std::string("GL context: ") + SDL_GetError();
    return;
  }
  // Entry points are loaded only now because this needs a current context, which creating one
  // provides.
  if (!gl_->f.Load()) {
    error_ = "GL 3.3 core entry points missing";
    return;
  }
  const GlFunctions& gl = gl_->f;
  gl.GenVertexArrays(1, &gl_->vao);
  gl.BindVertexArray(gl_->vao);
  gl.GenBuffers(1, &gl_->vertexBuffer);
  gl.GenBuffers(1, &gl_->captureBuffer);
  // Each attribute pointer remembers the buffer bound at that moment, so the binding comes first.
  // Run later replaces only that buffer's contents, and the layout stays valid.
  gl.BindBuffer(GL_ARRAY_BUFFER, gl_->vertexBuffer);
  for (GLuint v = 0; v < kShaderInputCount; ++v) {
    gl.VertexAttribPointer(v, 4, GL_FLOAT, GL_FALSE, sizeof(ShaderInputs),
                           reinterpret_cast<const void*>(uintptr_t(v * sizeof(ShaderVector))));
    gl.EnableVertexAttribArray(v);
  }
  gl.Enable(GL_RASTERIZER_DISCARD);
}

GlslRunner::~GlslRunner() {
  if (gl_) {
    if (gl_->context) {
      // GL objects are deleted while their context still exists, then the context and the window
      // go. OpenGL ignores the name 0, so objects that were never made do no harm.
      if (gl_->f.DeleteBuffers) {
        gl_->f.DeleteBuffers(1, &gl_->vertexBuffer);
        gl_->f.DeleteBuffers(1, &gl_->captureBuffer);
        gl_->f.DeleteVertexArrays(1, &gl_->vao);
      }
      SDL_GL_DeleteContext(gl_->context);
    }
    if (gl_->window) SDL_DestroyWindow(gl_->window);
    delete gl_;
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlslRunner::Run(const std::string& fragment, std::span<const ShaderInputs> vertices,
                     const ShaderConstants& constants, std::vector<ShaderOutputs>& outputs, std::string* log) {
  const GlFunctions& gl = gl_->f;
  // The version directive must come before everything else in GLSL, so the caller's text must not
  // bring its own.
  const std::string source = "#version 330 core\n" + fragment + kMain;
  std::string why;
  const GLuint shader = CompileGlsl(gl, GL_VERTEX_SHADER, source.c_str(), &why);
  // A stage that did not compile keeps its own log rather than the link's.
  const GLuint program = LinkGlsl(gl, {shader}, shader ? &why : nullptr, [&gl](GLuint p) {
    gl.TransformFeedbackVaryings(p, kCapturedVectors, kVaryings, GL_INTERLEAVED_ATTRIBS);
  });
  if (!program) {
    if (log) *log = why;
    return false;
  }
  gl.UseProgram(program);
  gl.Uniform4fv(gl.GetUniformLocation(program, "vsC"), kShaderConstCount, constants.c[0].data());

  gl.BindBuffer(GL_ARRAY_BUFFER, gl_->vertexBuffer);
  gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size_bytes()), vertices.data(), GL_STREAM_DRAW);
  // With 16-byte vectors, 3 vertices need 3 * 12 * 16 = 576 bytes.
  const size_t captured = vertices.size() * kCapturedVectors * sizeof(ShaderVector);
  gl.BindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, gl_->captureBuffer);
  gl.BufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(captured), nullptr, GL_STREAM_READ);
  gl.BindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, gl_->captureBuffer);
  // Points give exactly one captured record per vertex, in input order, which the unpacking below
  // depends on.
  gl.BeginTransformFeedback(GL_POINTS);
  gl.DrawArrays(GL_POINTS, 0, GLsizei(vertices.size()));
  gl.EndTransformFeedback();

  std::vector<ShaderVector> data(vertices.size() * kCapturedVectors);
  gl.GetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, GLsizeiptr(captured), data.data());
  gl.DeleteProgram(program);
  // OpenGL holds an error until it is asked for, so this one check covers the calls above; on
  // failure the caller's outputs are still untouched.
  if (GLenum e = gl.GetError(); e != GL_NO_ERROR) {
    if (log) *log = "GL error " + std::to_string(e);
    return false;
  }
  outputs.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    // Vertex 2, for example, starts at vector 24.
    const ShaderVector* v = &data[i * kCapturedVectors];
    ShaderOutputs& o = outputs[i];
    o.pos = v[0];
    o.d0 = v[1];
    o.d1 = v[2];
    for (size_t t = 0; t < 8; ++t) o.t[t] = v[3 + t];
    o.fog = v[11][0];
    o.pts = v[11][1];
  }
  return true;
}

}  // namespace gfx::test
