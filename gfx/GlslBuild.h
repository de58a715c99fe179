// GlslBuild: GLSL stages compiled and programs linked on the current context, with the driver's
// message when it refuses one.
//
// The one place that asks the driver for a compile or link status and its log. What a refusal
// means is the caller's to say (a device call fails, a draw is skipped, a test reports it), so
// nothing here prints. Needs a current context; allocates only the text of a refusal.
#pragma once

#include <GL/glcorearb.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace gfx {

struct GlFunctions;

// A compiled stage, or 0 with the driver's log in *log (log may be null).
GLuint CompileGlsl(const GlFunctions& gl, GLenum stage, const char* text, std::string* log);

// Links compiled stages into a new program; the stages are deleted whatever the outcome. 0 when a
// stage is 0 or the link fails, with the driver's log in *log. beforeLink runs on the program just
// before it is linked, for what must be named then (transform-feedback varyings).
GLuint LinkGlsl(const GlFunctions& gl, std::initializer_list<GLuint> stages, std::string* log,
                const std::function<void(GLuint program)>& beforeLink = {});

// A vertex and a fragment stage compiled and linked; 0 when either refuses, with *log saying which
// ("vertex shader does not compile: ...", "program does not link: ...").
GLuint BuildGlslProgram(const GlFunctions& gl, const char* vertex, const char* fragment, std::string* log);

}  // namespace gfx
