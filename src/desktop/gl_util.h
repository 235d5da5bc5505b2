#pragma once
// Small OpenGL helpers: shader programs and owned buffer names.
#include <string>
#include <unordered_map>

#include "desktop/gl_api.h"
#include <glm/glm.hpp>

namespace tg {

class GlProgram {
public:
    // Compiles and links sources written without a version line: the context's own
    // (glsl_header) goes first. A compile or link failure throws with the driver's message.
    GlProgram(const char* vertex_source, const char* fragment_source, const char* what);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name);
    void set(const char* name, float v) { glUniform1f(uniform(name), v); }
    void set(const char* name, int v) { glUniform1i(uniform(name), v); }
    void set(const char* name, glm::vec2 v) { glUniform2f(uniform(name), v.x, v.y); }
    void set(const char* name, glm::vec3 v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, glm::vec4 v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(uniform(name), 1, GL_FALSE, &m[0][0]); }

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

// A buffer, vertex array or texture name freed with its owner.
struct GlBuffer {
    GLuint id = 0;
    GlBuffer() { glGenBuffers(1, &id); }
    ~GlBuffer() { glDeleteBuffers(1, &id); }
    GlBuffer(const GlBuffer&) = delete;
    GlBuffer& operator=(const GlBuffer&) = delete;
};
struct GlVertexArray {
    GLuint id = 0;
    GlVertexArray() { glGenVertexArrays(1, &id); }
    ~GlVertexArray() { glDeleteVertexArrays(1, &id); }
    GlVertexArray(const GlVertexArray&) = delete;
    GlVertexArray& operator=(const GlVertexArray&) = delete;
};
struct GlTexture {
    GLuint id = 0;
    GlTexture() { glGenTextures(1, &id); }
    ~GlTexture() { glDeleteTextures(1, &id); }
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;
};

// Uploads `bytes` into the bound array buffer, growing it when needed.
void upload_stream(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity);

}  // namespace tg
