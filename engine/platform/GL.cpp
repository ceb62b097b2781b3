/*
 * Defines the OpenGL function pointers, fills them through SDL and builds shader programs with
 * them. Load has to succeed before BuildProgram or any other gl:: call, because the pointers start
 * out null. Failures come back as a message in `error`.
 */
#include "engine/platform/GL.h"

#include <SDL.h>

#include <vector>

namespace ih::gl {

// The type is taken from the header's prototype, so each pointer gets the right signature.
#define IH_GL_DEFINE(name) decltype(&::gl##name) name = nullptr;
IH_GL_FUNCTIONS(IH_GL_DEFINE)
#undef IH_GL_DEFINE

bool Load(std::string& error) {
// Returns at the first missing function, which leaves the pointers after it in the list null.
#define IH_GL_LOAD(n)                                                               \
  n = reinterpret_cast<decltype(&::gl##n)>(SDL_GL_GetProcAddress("gl" #n));        \
  if (!n) {                                                                         \
    error = "OpenGL function gl" #n " is not available";                            \
    return false;                                                                   \
  }
  IH_GL_FUNCTIONS(IH_GL_LOAD)
#undef IH_GL_LOAD
  return true;
}

namespace {
GLuint Compile(GLenum type, const char* source, const char* name, std::string& error) {
  GLuint s = CreateShader(type);
  ShaderSource(s, 1, &source, nullptr);
  CompileShader(s);
  GLint ok = 0;
  GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so log.data() is a valid empty string even when the driver has no
    // log.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    GetShaderInfoLog(s, len, nullptr, log.data());
    error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
    DeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, name, error);
  if (!f) {
    DeleteShader(v);
    return 0;
  }
  GLuint p = CreateProgram();
  AttachShader(p, v);
  AttachShader(p, f);
  LinkProgram(p);
  // A shader marked for deletion lives on while attached, so detaching first lets DeleteShader
  // free it at once.
  DetachShader(p, v);
  DetachShader(p, f);
  DeleteShader(v);
  DeleteShader(f);
  GLint ok = 0;
  GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    GetProgramInfoLog(p, len, nullptr, log.data());
    error = std::string(name) + " program: " + log.data();
    DeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace ih::gl
