#pragma once
// OpenGL 3.3 core entry points, loaded through SDL at start-up (no loader library).
// Call sites read gl::DrawElements(...); the constants come from the Khronos header.
#include <string>

#define GL_GLEXT_PROTOTYPES 1  // only for decltype below; nothing links against the prototypes
#include <GL/glcorearb.h>

#define IH_GL_FUNCTIONS(X)                                                                                       \
  X(GetString) X(GetStringi) X(GetIntegerv) X(GetError) X(Enable) X(Disable) X(Viewport) X(Scissor) X(Clear)     \
  X(ClearColor) X(ClearDepth) X(DepthFunc) X(DepthMask) X(ColorMask) X(CullFace) X(FrontFace) X(BlendFunc)      \
  X(BlendFuncSeparate) X(BlendEquation) X(PolygonOffset) X(ReadPixels) X(PixelStorei) X(ReadBuffer)             \
  X(DrawBuffer) X(DrawBuffers) X(Finish) X(Flush)                                                                \
  X(GenBuffers) X(DeleteBuffers) X(BindBuffer) X(BufferData) X(BufferSubData)                                    \
  X(GenVertexArrays) X(DeleteVertexArrays) X(BindVertexArray) X(EnableVertexAttribArray)                         \
  X(DisableVertexAttribArray) X(VertexAttribPointer) X(VertexAttribDivisor)                                      \
  X(DrawElements) X(DrawElementsInstanced) X(DrawArrays) X(DrawArraysInstanced)                                  \
  X(CreateShader) X(ShaderSource) X(CompileShader) X(GetShaderiv) X(GetShaderInfoLog) X(DeleteShader)            \
  X(CreateProgram) X(AttachShader) X(DetachShader) X(LinkProgram) X(GetProgramiv) X(GetProgramInfoLog)           \
  X(DeleteProgram) X(UseProgram) X(GetUniformLocation) X(Uniform1i) X(Uniform1f) X(Uniform2f) X(Uniform3f)       \
  X(Uniform4f) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix4fv) X(BindAttribLocation)                             \
  X(GenTextures) X(DeleteTextures) X(BindTexture) X(ActiveTexture) X(TexImage2D) X(TexSubImage2D)                \
  X(TexParameteri) X(TexParameterf) X(TexParameterfv) X(GenerateMipmap)                                          \
  X(GenSamplers) X(DeleteSamplers) X(BindSampler) X(SamplerParameteri) X(SamplerParameterf)                      \
  X(GenFramebuffers) X(DeleteFramebuffers) X(BindFramebuffer) X(FramebufferTexture2D) X(FramebufferRenderbuffer) \
  X(CheckFramebufferStatus) X(BlitFramebuffer) X(GenRenderbuffers) X(DeleteRenderbuffers) X(BindRenderbuffer)    \
  X(RenderbufferStorage) X(RenderbufferStorageMultisample)

namespace ih::gl {

#define IH_GL_DECLARE(name) extern decltype(&::gl##name) name;
IH_GL_FUNCTIONS(IH_GL_DECLARE)
#undef IH_GL_DECLARE

// Needs a current context. On failure `error` names the first missing function.
bool Load(std::string& error);

// Compiles and links a program; on failure returns 0 and puts the driver's log in `error`.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace ih::gl
