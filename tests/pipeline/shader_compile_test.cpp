// The one routine that compiles a GLSL stage, on a real GL context: what it
// answers for a good and a broken source, and that a long log comes back whole.
#include <string>

#include <glad/gl.h>

#include "pipeline/shader_compile.h"
#include "tests/support/gl_context.h"

namespace {

class ShaderCompileTest : public test_support::GlTest {};

const char* const kGood = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

// A fragment stage with `count` uses of undeclared names, one message each.
std::string manyFaults(int count) {
    std::string s = "#version 330 core\nout vec4 c;\nvoid main() {\n  c = vec4(0.0);\n";
    for (int i = 0; i < count; ++i) s += "  c.r += undeclaredName" + std::to_string(i) + ";\n";
    return s + "}\n";
}

TEST_F(ShaderCompileTest, AnswersWhetherTheStageCompiledWithTheCompilersLog) {
    struct Case {
        const char* name;
        std::string source;
        bool compiles;
        const char* inLog;  // a text the log must hold, or null
    };
    const Case cases[] = {
        {"good", kGood, true, nullptr},
        {"undeclared name", "#version 330 core\nout vec4 c;\nvoid main() { c = nope; }\n", false, "nope"},
        {"syntax", "#version 330 core\nvoid main() { float x = ; }\n", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned shader = glCreateShader(GL_FRAGMENT_SHADER);
        std::string log = "left from before";
        const bool ok = compileShaderSource(shader, c.source.c_str(), log);
        EXPECT_EQ(ok, c.compiles) << log;
        GLint status = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
        EXPECT_EQ(status == GL_TRUE, c.compiles);
        if (!c.compiles) {
            EXPECT_FALSE(log.empty());
            EXPECT_EQ(log.find('\0'), std::string::npos);
            if (c.inLog) EXPECT_NE(log.find(c.inLog), std::string::npos) << log;
        }
        glDeleteShader(shader);
    }
}

TEST_F(ShaderCompileTest, ALongLogComesBackWhole) {
    const int faults = 400;  // far more text than a fixed buffer of a few kilobytes holds
    const std::string source = manyFaults(faults);
    const unsigned shader = glCreateShader(GL_FRAGMENT_SHADER);
    std::string log;
    ASSERT_FALSE(compileShaderSource(shader, source.c_str(), log));
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    glDeleteShader(shader);
    EXPECT_GT(log.size(), 8192u);
    EXPECT_EQ(log.size() + 1, static_cast<size_t>(length));
    // The last fault's message is there, not only the first ones'.
    EXPECT_NE(log.find("undeclaredName" + std::to_string(faults - 1)), std::string::npos);
}

}  // namespace
