/*
 * Turns GLSL text into shader and program objects and fetches the driver's log only when a step
 * fails. BuildGlslProgram runs CompileGlsl once per stage, then gives both stages to LinkGlsl,
 * which owns them from that call on. A failure path deletes the objects made so far, so a result
 * of 0 leaves the caller nothing to free.
 */
#include "gfx/GlslBuild.h"

#include "gfx/GlFunctions.h"

namespace gfx {
namespace {

// Shaders and programs report their logs through functions of the same shapes.
std::string DriverLog(GLuint object, PFNGLGETSHADERIVPROC getiv, PFNGLGETSHADERINFOLOGPROC getLog) {
  GLint length = 0;
  getiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL counts the terminating null in this length and reports 0 when there is no log; the one-byte
  // minimum still gives getLog a buffer to write into.
  std::string text(size_t(length > 1 ? length : 1), '\0');
  GLsizei written = 0;
  getLog(object, GLsizei(text.size()), &written, text.data());
  // written leaves out the terminator, so a reported length of 6 ends as 5 characters.
  text.resize(size_t(written > 0 ? written : 0));
  return text;
}

}  // namespace

GLuint CompileGlsl(const GlFunctions& gl, GLenum stage, const char* text, std::string* log) {
  const GLuint shader = gl.CreateShader(stage);
  gl.ShaderSource(shader, 1, &text, nullptr);
  gl.CompileShader(shader);
  GLint ok = 0;
  gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  if (log) *log = DriverLog(shader, gl.GetShaderiv, gl.GetShaderInfoLog);
  gl.DeleteShader(shader);
  return 0;
}

GLuint LinkGlsl(const GlFunctions& gl, std::initializer_list<GLuint> stages, std::string* log,
                const std::function<void(GLuint program)>& beforeLink) {
  bool complete = true;
  for (GLuint s : stages) complete = complete && s != 0;
  if (!complete) {
    // The stages that did compile are deleted here too, since the caller has handed them over.
    for (GLuint s : stages) {
      if (s) gl.DeleteShader(s);
    }
    if (log) *log = "a stage did not compile";
    return 0;
  }
  const GLuint program = gl.CreateProgram();
  for (GLuint s : stages) gl.AttachShader(program, s);
  if (beforeLink) beforeLink(program);
  gl.LinkProgram(program);
  // Deleting an attached stage only marks it; it goes with the program.
  for (GLuint s : stages) gl.DeleteShader(s);
  GLint ok = 0;
  gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok) return program;
  if (log) *log = DriverLog(program, gl.GetProgramiv, gl.GetProgramInfoLog);
  gl.DeleteProgram(program);
  return 0;
}

GLuint BuildGlslProgram(const GlFunctions& gl, const char* vertex, const char* fragment, std::string* log) {
  std::string why;
  const GLuint v = CompileGlsl(gl, GL_VERTEX_SHADER, vertex, &why);
  if (!v) {
    if (log) *log = "vertex shader does not compile: " + why;
    return 0;
  }
  const GLuint f = CompileGlsl(gl, GL_FRAGMENT_SHADER, fragment, &why);
  if (!f) {
    // LinkGlsl is not reached on this path, so the vertex stage has to be deleted here.
    gl.DeleteShader(v);
    if (log) *log = "fragment shader does not compile: " + why;
    return 0;
  }
  const GLuint p = LinkGlsl(gl, {v, f}, &why);
  if (!p && log) *log = "program does not link: " + why;
  return p;
}

}  // namespace gfx
