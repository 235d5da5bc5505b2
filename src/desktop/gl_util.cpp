/*
 * Builds shader programs, looks up their uniforms and refills streaming vertex buffers. The
 * GlProgram constructor compiles both stages through compile, links them and then drops the shader
 * objects, so only the program name is left to own. All of it needs a current OpenGL context,
 * including the destructor.
 */
#include "desktop/gl_util.h"

#include <stdexcept>
#include <vector>

namespace tg {

namespace {

GLuint compile(GLenum kind, const char* source, const char* what) {
    GLuint s = glCreateShader(kind);
    // The version line has to come before any other code, so the header is passed as the first of
    // two strings that OpenGL joins.
    const char* parts[2] = {glsl_header(), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a valid string.
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error(std::string(what) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                                 " shader: " + log.data());
    }
    return s;
}

}  // namespace

GlProgram::GlProgram(const char* vs, const char* fs, const char* what) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, what);
    GLuint f = 0;
    try {
        f = compile(GL_FRAGMENT_SHADER, fs, what);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, v);
    glAttachShader(id_, f);
    glLinkProgram(id_);
    // Attached shaders are only marked here and go away together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        // A constructor that throws never reaches the destructor, so the program is freed by hand.
        glDeleteProgram(id_);
        throw std::runtime_error(std::string(what) + " program: " + log.data());
    }
}

GlProgram::~GlProgram() { glDeleteProgram(id_); }

GLint GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    // A location of -1 for an unknown name is cached too; OpenGL ignores values set on it.
    uniforms_.emplace(name, loc);
    return loc;
}

void upload_stream(GLuint buffer, const void* data, std::size_t bytes, std::size_t& capacity) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Grows by half to spare: 1000 bytes make the capacity 1500, and a later 1200 keeps it. The
    // caller must keep one capacity per buffer.
    if (bytes > capacity) capacity = bytes + bytes / 2;
    // Fresh storage each time, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace tg
