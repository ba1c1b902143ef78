// Shader programs and uniform blocks: start-up output, block layout and
// bindings, the compile and link reports, program switching, uniform uploads,
// and what each program draws. The programs are fed directly from a small
// vertex array in the library's 48-byte vertex format, with a "Matrices"
// image built here, so these tests depend on no other drawing module.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

constexpr int COLOUR_TOLERANCE = 2;  // per channel, out of 255
constexpr G_COLOR RED = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr G_COLOR GREEN = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr G_VECTOR NO_NORMAL = {0.0f, 0.0f, 0.0f};

Rgba rgba_of(const G_COLOR& c) { return rgba(c.r, c.g, c.b, c.a); }

// What alpha blending leaves when (r, g, b, a) is drawn over the background;
// a drawable without alpha bits reads back alpha 1.
Rgba over_background(float r, float g, float b, float a) {
    GLint alpha_bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha_bits);
    const Rgba bg = background();
    auto mix = [a](float c, int b) { return c * a + b / 255.0f * (1.0f - a); };
    return rgba(mix(r, bg.r), mix(g, bg.g), mix(b, bg.b), alpha_bits > 0 ? mix(a, bg.a) : 1.0f);
}

// ------------------------------------------------------------ matrices

void set_identity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Matrices for drawing on the whole window with view = identity: `unit`
// window units per scale unit, the origin at the window's bottom-left
// corner, and `depth` as the projection's z factor (clip z = depth * z).
G_MATRICES_BLOCK window_matrices(float unit, float depth = 1.0f) {
    G_MATRICES_BLOCK m;
    set_identity(m.proj);
    set_identity(m.view);
    set_identity(m.view_normal);
    m.proj[0] = 2.0f * unit / WINDOW_WIDTH;
    m.proj[5] = 2.0f * unit / WINDOW_HEIGHT;
    m.proj[10] = depth;
    m.proj[12] = -1.0f;
    m.proj[13] = -1.0f;
    m.pixel_scale[0] = 1.0f / (WINDOW_WIDTH * m.proj[0]);
    m.pixel_scale[1] = 1.0f / (WINDOW_HEIGHT * m.proj[5]);
    m.screen_scale = g_screen_scale_factor;
    return m;
}

// All three matrices identity: eye space is clip space.
G_MATRICES_BLOCK identity_matrices() {
    G_MATRICES_BLOCK m = window_matrices(1.0f);
    set_identity(m.proj);
    m.pixel_scale[0] = 2.0f / WINDOW_WIDTH;
    m.pixel_scale[1] = 2.0f / WINDOW_HEIGHT;
    return m;
}

// A window point (top-left origin) in the scale units of window_matrices.
G_VECTOR scale_point(float unit, float x, float y, float z = 0.0f) {
    return {x / unit, (WINDOW_HEIGHT - y) / unit, z};
}

// ------------------------------------------------------------- drawing

G_VERTEX vertex(G_VECTOR position, float size, G_COLOR color, G_VECTOR normal = NO_NORMAL) {
    return {position, size, color, {normal.x, normal.y, normal.z, 0.0f}};
}

// Draws vertices in the library's vertex format with one of its programs,
// after uploading `matrices` as the "Matrices" block.
void draw(GLuint program, GLenum mode, const G_MATRICES_BLOCK& matrices,
          const std::vector<G_VERTEX>& vertices) {
    static GLuint vao = 0, vbo = 0;
    if (vao == 0) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const size_t offsets[3] = {offsetof(G_VERTEX, position), offsetof(G_VERTEX, color),
                                   offsetof(G_VERTEX, normal)};
        for (GLuint location = 0; location < 3; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(G_VERTEX),
                                  reinterpret_cast<const void*>(offsets[location]));
        }
    }
    glViewport(0, 0, sketra_width, sketra_height);
    g_update_uniform(G_MATRICES_BINDING, sizeof matrices, &matrices);
    g_use_program(program);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(G_VERTEX), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
}

// Two triangles covering the window rectangle (x0, y0)-(x1, y1) at eye
// depth z, counter-clockwise on screen unless `clockwise`.
std::vector<G_VERTEX> quad(float unit, float x0, float y0, float x1, float y1, float z,
                           G_COLOR color, G_VECTOR normal = NO_NORMAL, bool clockwise = false) {
    const G_VECTOR bl = scale_point(unit, x0, y1, z), br = scale_point(unit, x1, y1, z);
    const G_VECTOR tr = scale_point(unit, x1, y0, z), tl = scale_point(unit, x0, y0, z);
    std::vector<G_VERTEX> v = {vertex(bl, 1, color, normal), vertex(br, 1, color, normal),
                               vertex(tr, 1, color, normal), vertex(bl, 1, color, normal),
                               vertex(tr, 1, color, normal), vertex(tl, 1, color, normal)};
    if (clockwise) {
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    return v;
}

float depth_at_window_pixel(int x, int y) {
    float depth = -1.0f;
    glReadPixels(x, sketra_height - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

// ------------------------------------------------------------- helpers

std::string shader_log(GLuint shader) {
    std::vector<char> log(static_cast<size_t>(g_get_shader_int(shader, GL_INFO_LOG_LENGTH)) + 1);
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::string program_log(GLuint program) {
    std::vector<char> log(static_cast<size_t>(g_get_program_info(program, GL_INFO_LOG_LENGTH)) + 1);
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    return log.data();
}

std::vector<GLuint> all_programs() {
    std::vector<GLuint> programs = {g_constant_program, g_lighting_program, g_line_program,
                                    g_texture_program};
    for (GLuint program : g_marker_programs) programs.push_back(program);
    return programs;
}

std::vector<GLuint> attached_shaders(GLuint program) {
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    return std::vector<GLuint>(shaders, shaders + count);
}

}  // namespace

// ======================================================================
// Start-up, block layout and bindings
// ======================================================================

TEST(ShaderProgramStartUp, LinksEveryProgramAndPrintsNothing) {
    // Runs in a child process of its own, so that the library starts there.
    EXPECT_EXIT_STDOUT(
        {
            // Mesa's shader cache hands back cached shaders without their logs, so a
            // real compile needs the cache off before the context exists.
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            start_library();

            // A second start-up in this process, to see its output.
            testing::internal::CaptureStdout();
            g_shader_program_init();
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

            for (GLuint program : all_programs()) {
                EXPECT_NE(program, 0u);
                EXPECT_EQ(g_get_program_info(program, GL_LINK_STATUS), GL_TRUE)
                    << "program " << program;
            }
            EXPECT_NE(g_line_stipple_location, -1);
            EXPECT_NE(g_texture_sampler_location, -1);
            EXPECT_NE(g_texture_color_location, -1);
            EXPECT_NE(g_uniforms[0], g_uniforms[1]);
            EXPECT_TRUE(glIsBuffer(g_uniforms[0]));
            EXPECT_TRUE(glIsBuffer(g_uniforms[1]));
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SketraTest, ProgramsAreBuiltFromSharedStages) {
    EXPECT_EQ(attached_shaders(g_constant_program).size(), 2u);
    EXPECT_EQ(attached_shaders(g_lighting_program).size(), 2u);
    EXPECT_EQ(attached_shaders(g_texture_program).size(), 2u);
    const std::vector<GLuint> line = attached_shaders(g_line_program);
    ASSERT_EQ(line.size(), 3u);
    std::vector<GLint> line_types;
    for (GLuint shader : line) line_types.push_back(g_get_shader_int(shader, GL_SHADER_TYPE));
    EXPECT_EQ(std::count(line_types.begin(), line_types.end(), GL_GEOMETRY_SHADER), 1);

    // Marker program index = size type * 3 + marker type: the same vertex
    // stage within a size type, the same fragment stage within a marker type.
    auto stage = [](GLuint program, GLenum type) {
        for (GLuint shader : attached_shaders(program))
            if (g_get_shader_int(shader, GL_SHADER_TYPE) == static_cast<GLint>(type)) return shader;
        return 0u;
    };
    for (int size_type = 0; size_type < 2; ++size_type) {
        for (int marker_type = 0; marker_type < 3; ++marker_type) {
            const GLuint program = g_marker_programs[size_type * 3 + marker_type];
            SCOPED_TRACE("size type " + std::to_string(size_type) + ", marker type " +
                         std::to_string(marker_type));
            EXPECT_EQ(stage(program, GL_VERTEX_SHADER),
                      stage(g_marker_programs[size_type * 3], GL_VERTEX_SHADER));
            EXPECT_EQ(stage(program, GL_FRAGMENT_SHADER),
                      stage(g_marker_programs[marker_type], GL_FRAGMENT_SHADER));
        }
    }
    EXPECT_NE(stage(g_marker_programs[0], GL_VERTEX_SHADER),
              stage(g_marker_programs[3], GL_VERTEX_SHADER));
    EXPECT_NE(stage(g_marker_programs[0], GL_FRAGMENT_SHADER),
              stage(g_marker_programs[2], GL_FRAGMENT_SHADER));
}

TEST_F(SketraTest, UniformBlocksAreBoundToTheirBindingPoints) {
    struct Case {
        const char* program_name;
        GLuint program;
        const char* block;
        GLint binding;
    };
    std::vector<Case> cases = {
        {"constant", g_constant_program, "Matrices", 0},
        {"lighting", g_lighting_program, "Matrices", 0},
        {"lighting", g_lighting_program, "Lights", 1},
        {"line", g_line_program, "Matrices", 0},
    };
    for (int i = 0; i < 6; ++i) cases.push_back({"marker", g_marker_programs[i], "Matrices", 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program_name) + " program, block " + c.block);
        const GLuint index = glGetUniformBlockIndex(c.program, c.block);
        ASSERT_NE(index, GL_INVALID_INDEX);
        GLint binding = -1;
        glGetActiveUniformBlockiv(c.program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(binding, c.binding);
    }
    EXPECT_EQ(g_get_program_info(g_texture_program, GL_ACTIVE_UNIFORM_BLOCKS), 0);
}

TEST_F(SketraTest, UniformBlockMembersSitAtTheOffsetsTheCppSideWrites) {
    struct Member {
        GLuint program;
        const char* name;
        GLint offset;
    };
    const Member members[] = {
        {g_lighting_program, "proj", offsetof(G_MATRICES_BLOCK, proj)},
        {g_lighting_program, "view", offsetof(G_MATRICES_BLOCK, view)},
        {g_lighting_program, "view_normal", offsetof(G_MATRICES_BLOCK, view_normal)},
        {g_line_program, "pixel_scale", offsetof(G_MATRICES_BLOCK, pixel_scale)},
        {g_marker_programs[0], "screen_scale", offsetof(G_MATRICES_BLOCK, screen_scale)},
        {g_lighting_program, "lights[0].direction", 0},
        {g_lighting_program, "lights[0].power", offsetof(G_LIGHT, power)},
        {g_lighting_program, "lights[1].direction", sizeof(G_LIGHT)},
        {g_lighting_program, "lights[2].power", 2 * sizeof(G_LIGHT) + offsetof(G_LIGHT, power)},
        {g_lighting_program, "num_lights", offsetof(G_LIGHTS_BLOCK, num_lights)},
    };
    for (const Member& m : members) {
        GLuint index = GL_INVALID_INDEX;
        glGetUniformIndices(m.program, 1, &m.name, &index);
        ASSERT_NE(index, GL_INVALID_INDEX) << m.name;
        GLint offset = -1;
        glGetActiveUniformsiv(m.program, 1, &index, GL_UNIFORM_OFFSET, &offset);
        EXPECT_EQ(offset, m.offset) << m.name;
    }
    const struct {
        GLuint program;
        const char* block;
        GLint size;
    } blocks[] = {{g_constant_program, "Matrices", sizeof(G_MATRICES_BLOCK)},
                  {g_lighting_program, "Lights", sizeof(G_LIGHTS_BLOCK)}};
    for (const auto& b : blocks) {
        GLint size = 0;
        glGetActiveUniformBlockiv(b.program, glGetUniformBlockIndex(b.program, b.block),
                                  GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // std140 rounds the block up to a whole vec4; the image fills the rest.
        EXPECT_GE(size, b.size) << b.block;
        EXPECT_LT(size, b.size + 16) << b.block;
    }
}

// ======================================================================
// Compile and link reports
// ======================================================================

TEST_F(SketraTest, ShaderThatFailsToCompilePrintsItsLogThenCompileFailed) {
    const char* broken = "#version 330 core\nvoid main() { undeclared_name = 1.0; }\n";
    testing::internal::CaptureStdout();
    const GLuint shader = g_create_shader(GL_FRAGMENT_SHADER, broken);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_NE(shader, 0u);
    EXPECT_EQ(g_get_shader_int(shader, GL_COMPILE_STATUS), GL_FALSE);
    const std::string log = shader_log(shader);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(printed, log + "\n" + "Compile Failed.\n");
}

TEST_F(SketraTest, ShaderThatCompilesWithWarningsPrintsOnlyItsLog) {
    // Unique text, so that no shader cache can answer without compiling.
    const std::string warned = "#version 330 core\n// process " + std::to_string(getpid()) +
                               ", tick " + std::to_string(SDL_GetPerformanceCounter()) +
                               "\n#extension GL_SKETRA_no_such_extension : warn\n"
                               "out vec4 out_color;\nvoid main() { out_color = vec4(1.0); }\n";
    testing::internal::CaptureStdout();
    const GLuint shader = g_create_shader(GL_FRAGMENT_SHADER, warned.c_str());
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(g_get_shader_int(shader, GL_COMPILE_STATUS), GL_TRUE);
    const std::string log = shader_log(shader);
    if (log.empty()) GTEST_SKIP() << "this GL gives no warning log for an unknown extension";
    EXPECT_EQ(printed, log + "\n");
}

TEST_F(SketraTest, ProgramThatFailsToLinkPrintsItsLogThenLinkFailed) {
    // Both stages compile; the vertex stage has no main, so linking fails.
    const char* no_main = "#version 330 core\nvoid helper() {}\n";
    const char* fragment =
        "#version 330 core\nout vec4 out_color;\n"
        "void main() { out_color = vec4(1.0); }\n";
    testing::internal::CaptureStdout();
    const GLuint program = g_create_program(no_main, fragment);
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_NE(program, 0u);
    EXPECT_EQ(g_get_program_info(program, GL_LINK_STATUS), GL_FALSE);
    EXPECT_EQ(attached_shaders(program).size(), 2u);
    const std::string log = program_log(program);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(printed, log + "\n" + "Link Failed.\n");
}

TEST_F(SketraTest, ProgramFromTwoCompiledShadersLinksSilently) {
    const char* vertex_source = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
    const char* fragment_source =
        "#version 330 core\nout vec4 out_color;\n"
        "void main() { out_color = vec4(1.0); }\n";
    testing::internal::CaptureStdout();
    const GLuint vertex_shader = g_create_shader(GL_VERTEX_SHADER, vertex_source);
    const GLuint fragment_shader = g_create_shader(GL_FRAGMENT_SHADER, fragment_source);
    const GLuint program = g_create_program(vertex_shader, fragment_shader);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_get_shader_int(vertex_shader, GL_SHADER_TYPE), GL_VERTEX_SHADER);
    EXPECT_EQ(g_get_shader_int(fragment_shader, GL_SHADER_TYPE), GL_FRAGMENT_SHADER);
    EXPECT_EQ(g_get_program_info(program, GL_LINK_STATUS), GL_TRUE);
    EXPECT_EQ(attached_shaders(program).size(), 2u);
}

// ======================================================================
// Program switching and uniform uploads
// ======================================================================

TEST_F(SketraTest, UseProgramSwitchesOnlyWhenTheProgramChanges) {
    auto gl_current = [] {
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<GLuint>(program);
    };
    g_use_program(g_line_program);
    EXPECT_EQ(gl_current(), g_line_program);
    EXPECT_EQ(g_current_program, g_line_program);

    // Behind the cache's back: asking again for the recorded program must
    // not touch GL, so the other program stays current.
    glUseProgram(g_constant_program);
    g_use_program(g_line_program);
    EXPECT_EQ(gl_current(), g_constant_program);
    EXPECT_EQ(g_current_program, g_line_program);

    g_use_program(g_texture_program);
    EXPECT_EQ(gl_current(), g_texture_program);
    EXPECT_EQ(g_current_program, g_texture_program);
}

TEST_F(SketraTest, UpdateUniformReplacesTheWholeBlockAtItsBindingPoint) {
    struct Case {
        unsigned index;
        size_t size;
    };
    for (const Case& c : {Case{G_MATRICES_BINDING, sizeof(G_MATRICES_BLOCK)},
                          Case{G_LIGHTS_BINDING, sizeof(G_LIGHTS_BLOCK)}}) {
        SCOPED_TRACE("binding " + std::to_string(c.index));
        for (int round = 0; round < 2; ++round) {
            std::vector<uint8_t> bytes(c.size);
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(i * 7 + c.index * 13 + round * 101);
            g_update_uniform(c.index, static_cast<int>(c.size), bytes.data());

            EXPECT_EQ(read_uniform_buffer(c.index, c.size), bytes) << "round " << round;
            GLint bound = 0;
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, c.index, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), g_uniforms[c.index]);
            glBindBuffer(GL_UNIFORM_BUFFER, g_uniforms[c.index]);
            GLint size = 0, usage = 0;
            glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_SIZE, &size);
            glGetBufferParameteriv(GL_UNIFORM_BUFFER, GL_BUFFER_USAGE, &usage);
            EXPECT_EQ(size, static_cast<GLint>(c.size));
            EXPECT_EQ(usage, GL_DYNAMIC_DRAW);
        }
    }
}

// ======================================================================
// Constant-colour program
// ======================================================================

TEST_F(SketraTest, ConstantProgramFillsTrianglesWithTheVertexColour) {
    const G_COLOR colour = {0.2f, 0.4f, 0.6f, 1.0f};
    const float unit = 2.0f;
    draw(g_constant_program, GL_TRIANGLES, window_matrices(unit),
         quad(unit, 100, 100, 300, 200, 0.0f, colour));
    EXPECT_TRUE(window_pixel_is(101, 101, rgba_of(colour)));
    EXPECT_TRUE(window_pixel_is(298, 198, rgba_of(colour)));
    EXPECT_TRUE(window_pixel_is(98, 150, background()));
    EXPECT_TRUE(window_pixel_is(302, 150, background()));
    EXPECT_TRUE(window_pixel_is(200, 98, background()));
    EXPECT_TRUE(window_pixel_is(200, 202, background()));
}

// ======================================================================
// Lighting program
// ======================================================================

namespace {

G_LIGHTS_BLOCK lights_block(std::vector<G_LIGHT> lights, int num_lights) {
    G_LIGHTS_BLOCK block{};
    for (size_t i = 0; i < lights.size(); ++i) block.lights[i] = lights[i];
    block.num_lights = num_lights;
    return block;
}

// With identity matrices eye space is clip space: the lit quad covers the
// whole window at eye depth LIT_DEPTH.
constexpr float LIT_DEPTH = -0.5f;

void draw_lit_quad(const G_COLOR& colour, const G_LIGHTS_BLOCK& lights, G_VECTOR normal,
                   bool clockwise = false) {
    g_update_uniform(G_LIGHTS_BINDING, sizeof lights, &lights);
    glFrontFace(GL_CCW);
    std::vector<G_VERTEX> v = {vertex({-1, -1, LIT_DEPTH}, 1, colour, normal),
                               vertex({1, -1, LIT_DEPTH}, 1, colour, normal),
                               vertex({1, 1, LIT_DEPTH}, 1, colour, normal),
                               vertex({-1, -1, LIT_DEPTH}, 1, colour, normal),
                               vertex({1, 1, LIT_DEPTH}, 1, colour, normal),
                               vertex({-1, 1, LIT_DEPTH}, 1, colour, normal)};
    if (clockwise) {
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
    }
    draw(g_lighting_program, GL_TRIANGLES, identity_matrices(), v);
}

}  // namespace

// The quad faces the eye (n = (0, 0, 1)) at eye depth -0.5 with identity
// matrices, so the fragment at window pixel (x, y) sits at eye position
// ((x + 0.5) / 400 - 1, 1 - (y + 0.5) / 300, -0.5) and looks back along the
// negated, normalised position. The colours were worked out once by hand
// (power * max(L.n, 0) * colour + power * max(n.H, 0)^64 per light, H the
// unit half vector of L and the direction to the eye): near the centre the
// specular peak adds almost the whole power, and it has fallen to nothing
// at the far points, which keep only the diffuse part.
TEST_F(SketraTest, LightingProgramAddsDiffuseAndSpecularTermsOfEachLight) {
    const G_COLOR colour = {0.3f, 0.2f, 0.1f, 1.0f};
    // Centre (specular peak), near it (specular falling off) and far off.
    const int points[5][2] = {{400, 300}, {420, 300}, {400, 330}, {600, 150}, {100, 500}};
    struct Case {
        const char* name;
        G_LIGHTS_BLOCK lights;
        float expected[5][3];  // at each point
    };
    const Case cases[] = {
        {"headlight",
         lights_block({{{0, 0, 1}, 0.4f}}, 1),
         {{0.5199f, 0.4799f, 0.4399f},
          {0.4879f, 0.4479f, 0.4079f},
          {0.4097f, 0.3697f, 0.3297f},
          {0.1202f, 0.0802f, 0.0402f},
          {0.1200f, 0.0800f, 0.0400f}}},
        {"oblique light",
         lights_block({{{0.6f, 0, 0.8f}, 0.5f}}, 1),
         {{0.1376f, 0.0976f, 0.0576f},
          {0.1666f, 0.1266f, 0.0866f},
          {0.1315f, 0.0915f, 0.0515f},
          {0.1229f, 0.0829f, 0.0429f},
          {0.1200f, 0.0800f, 0.0400f}}},
        {"two lights",
         lights_block({{{0, 0, 1}, 0.3f}, {{0, 0.6f, 0.8f}, 0.4f}}, 2),
         {{0.4992f, 0.4372f, 0.3752f},
          {0.4738f, 0.4118f, 0.3498f},
          {0.4044f, 0.3424f, 0.2804f},
          {0.1883f, 0.1263f, 0.0643f},
          {0.1860f, 0.1240f, 0.0620f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_cls();
        draw_lit_quad(colour, c.lights, {0, 0, 1});
        for (int i = 0; i < 5; ++i) {
            const float* e = c.expected[i];
            EXPECT_TRUE(window_pixel_is(points[i][0], points[i][1], rgba(e[0], e[1], e[2]),
                                        COLOUR_TOLERANCE));
        }
    }
}

TEST_F(SketraTest, LightingProgramEvaluatesLightsUpToNumLightsButAlwaysLightZero) {
    const G_COLOR colour = {0.1f, 0.2f, 0.3f, 1.0f};
    // Headlights at the centre pixel: each light gives power * (colour + 1).
    const float powers[3] = {0.1f, 0.2f, 0.3f};
    const struct {
        int num_lights;
        float total_power;
    } cases[] = {{0, 0.1f}, {1, 0.1f}, {2, 0.3f}, {3, 0.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE("num_lights " + std::to_string(c.num_lights));
        g_cls();
        draw_lit_quad(
            colour,
            lights_block({{{0, 0, 1}, powers[0]}, {{0, 0, 1}, powers[1]}, {{0, 0, 1}, powers[2]}},
                         c.num_lights),
            {0, 0, 1});
        const float p = c.total_power;
        EXPECT_TRUE(window_pixel_is(
            400, 300, rgba(p * (colour.r + 1), p * (colour.g + 1), p * (colour.b + 1), 1.0f),
            COLOUR_TOLERANCE));
    }
}

TEST_F(SketraTest, LightingProgramLightsBackFacesLikeTheirFront) {
    const G_COLOR colour = {0.3f, 0.2f, 0.1f, 0.8f};
    const G_LIGHTS_BLOCK headlight = lights_block({{{0, 0, 1}, 0.5f}}, 1);
    // Alpha passes through: the lit colour is blended over the background.
    const Rgba lit = over_background(0.5f * colour.r + 0.5f, 0.5f * colour.g + 0.5f,
                                     0.5f * colour.b + 0.5f, colour.a);
    const Rgba dark = over_background(0, 0, 0, colour.a);
    const struct {
        const char* name;
        bool clockwise;
        float normal_z;
        Rgba expected;
    } cases[] = {
        {"front face, normal towards the viewer", false, 1.0f, lit},
        {"back face, normal away from the viewer", true, -1.0f, lit},
        {"front face, normal away from the viewer", false, -1.0f, dark},
        {"back face, normal towards the viewer", true, 1.0f, dark},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_cls();
        draw_lit_quad(colour, headlight, {0, 0, c.normal_z}, c.clockwise);
        EXPECT_TRUE(window_pixel_is(400, 300, c.expected, COLOUR_TOLERANCE));
    }
}

// ======================================================================
// Marker programs
// ======================================================================

namespace {

constexpr float MARKER_UNIT = 2.0f;  // window units per scale unit
constexpr float MARKER_X = 200.0f, MARKER_Y = 200.0f;
constexpr float MARKER_WIDTH = 20.0f;  // window units across

// A marker `MARKER_WIDTH` window units wide centred on (MARKER_X, MARKER_Y),
// given as a window-unit size or as a scale-unit radius.
void draw_marker(int program_index, const G_MATRICES_BLOCK& matrices, G_COLOR colour,
                 float z = 0.0f) {
    const int size_type = program_index / 3;
    const float window_units_per_eye_unit = 1.0f / (2.0f * matrices.pixel_scale[1]);  // at w = 1
    const float size =
        size_type == 0 ? MARKER_WIDTH : MARKER_WIDTH / 2.0f / window_units_per_eye_unit;
    const G_VECTOR centre = {MARKER_X / MARKER_UNIT, (WINDOW_HEIGHT - MARKER_Y) / MARKER_UNIT, z};
    draw(g_marker_programs[program_index], GL_POINTS, matrices, {vertex(centre, size, colour)});
}

// The sprite coordinate of the centre of window pixel (x, y), -1..1 across
// the sprite.
double sprite_coord(int pixel, float centre) {
    return ((pixel + 0.5) - (centre - MARKER_WIDTH / 2.0)) / MARKER_WIDTH * 2.0 - 1.0;
}

}  // namespace

TEST_F(SketraTest, SquareAndDiscMarkersCoverTheirSpriteAsSizeOrRadiusSays) {
    const G_COLOR colour = {0.1f, 0.5f, 0.9f, 1.0f};
    const Rgba drawn = rgba_of(colour), empty = background();
    // Pixels 190..209 make the sprite; 208 is its corner region.
    const struct {
        const char* name;
        int program_index;
        Rgba centre, edge_middle, corner;
    } cases[] = {
        {"square, window-unit size", 0, drawn, drawn, drawn},
        {"disc, window-unit size", 1, drawn, drawn, empty},
        {"square, scale-unit radius", 3, drawn, drawn, drawn},
        {"disc, scale-unit radius", 4, drawn, drawn, empty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_cls();
        draw_marker(c.program_index, window_matrices(MARKER_UNIT), colour);
        EXPECT_TRUE(window_pixel_is(200, 200, c.centre));
        EXPECT_TRUE(window_pixel_is(190, 200, c.edge_middle));
        EXPECT_TRUE(window_pixel_is(209, 199, c.edge_middle));
        EXPECT_TRUE(window_pixel_is(200, 190, c.edge_middle));
        EXPECT_TRUE(window_pixel_is(208, 208, c.corner));
        EXPECT_TRUE(window_pixel_is(191, 191, c.corner));
        EXPECT_TRUE(window_pixel_is(188, 200, empty));
        EXPECT_TRUE(window_pixel_is(211, 200, empty));
        EXPECT_TRUE(window_pixel_is(200, 211, empty));
    }
}

TEST_F(SketraTest, SphereMarkersShadeByTheNormalsDepthComponent) {
    const G_COLOR colour = {0.9f, 0.6f, 0.3f, 1.0f};
    for (int program_index : {2, 5}) {
        SCOPED_TRACE("marker program " + std::to_string(program_index));
        g_cls();
        draw_marker(program_index, window_matrices(MARKER_UNIT), colour);
        // Along the row just below the centre, from the centre out to the rim.
        const int y = 200;
        for (int x = 200; x <= 209; ++x) {
            const double cx = sprite_coord(x, MARKER_X), cy = sprite_coord(y, MARKER_Y);
            const double nz = std::sqrt(1.0 - cx * cx - cy * cy);
            EXPECT_TRUE(
                window_pixel_is(x, y, rgba(colour.r * nz, colour.g * nz, colour.b * nz, colour.a)));
        }
        EXPECT_TRUE(window_pixel_is(208, 208, background()));
    }
}

TEST_F(SketraTest, SphereMarkerWritesTheDepthOfItsSurface) {
    // Depth falls as eye z grows (towards the viewer): depth = 0.5 - z / 200.
    const float depth_factor = -0.01f;
    const float unit = 1.0f;
    const G_MATRICES_BLOCK matrices = window_matrices(unit, depth_factor);
    const float radius = MARKER_WIDTH / 2.0f;  // eye units, as unit = 1
    auto expected_depth = [&](int x, int y, float centre_z) {
        const double cx = sprite_coord(x, MARKER_X), cy = sprite_coord(y, MARKER_Y);
        const double nz = std::sqrt(1.0 - cx * cx - cy * cy);
        return 0.5 + 0.5 * depth_factor * (centre_z + radius * nz);
    };

    // A sphere alone: its centre is at its nearest surface point.
    const G_COLOR colour = {0.9f, 0.6f, 0.3f, 1.0f};
    {
        G_VECTOR centre = scale_point(unit, MARKER_X, MARKER_Y, 0.0f);
        draw(g_marker_programs[2], GL_POINTS, matrices, {vertex(centre, MARKER_WIDTH, colour)});
        for (const auto& p : {std::array<int, 2>{200, 200}, std::array<int, 2>{207, 200},
                              std::array<int, 2>{200, 193}}) {
            EXPECT_NEAR(depth_at_window_pixel(p[0], p[1]), expected_depth(p[0], p[1], 0.0f), 1e-4)
                << "at (" << p[0] << ", " << p[1] << ")";
        }
    }

    // A sphere whose centre lies half a radius behind a plane: only the cap
    // nearer than the plane (normal z above 0.5) shows, the ring around it
    // stays behind the plane.
    g_cls();
    draw(g_constant_program, GL_TRIANGLES, matrices, quad(unit, 150, 150, 250, 250, 0.0f, GREEN));
    G_VECTOR sunk = scale_point(unit, MARKER_X, MARKER_Y, -radius / 2.0f);
    draw(g_marker_programs[2], GL_POINTS, matrices, {vertex(sunk, MARKER_WIDTH, RED)});
    for (int x = 200; x <= 209; ++x) {
        const double cx = sprite_coord(x, MARKER_X), cy = sprite_coord(200, MARKER_Y);
        const double nz = std::sqrt(1.0 - cx * cx - cy * cy);
        if (std::fabs(nz - 0.5) < 0.05) continue;  // too close to the intersection to tell
        const Rgba expected = nz > 0.5 ? rgba(nz, 0, 0, 1) : rgba_of(GREEN);
        EXPECT_TRUE(window_pixel_is(x, 200, expected)) << "normal z " << nz;
    }
}

// ======================================================================
// Line program
// ======================================================================

namespace {

constexpr float LINE_UNIT = 2.0f;  // window units per scale unit
constexpr float LINE_Y = 300.0f;
constexpr float LINE_WIDTH = 6.0f;
constexpr G_COLOR LINE_COLOUR = {0.1f, 0.2f, 0.7f, 1.0f};

void draw_line(int stipple, float x0, float y0, float x1, float y1, float width = LINE_WIDTH) {
    g_use_program(g_line_program);
    glUniform1i(g_line_stipple_location, stipple);
    draw(g_line_program, GL_LINES, window_matrices(LINE_UNIT),
         {vertex(scale_point(LINE_UNIT, x0, y0), width, LINE_COLOUR),
          vertex(scale_point(LINE_UNIT, x1, y1), width, LINE_COLOUR)});
}

bool line_drawn_at(float x, float y) {
    return color_near(window_pixel(x, y), rgba_of(LINE_COLOUR), COLOUR_TOLERANCE);
}

}  // namespace

TEST_F(SketraTest, LineIsItsWidthInWindowUnitsAcross) {
    draw_line(255, 100, LINE_Y, 420, LINE_Y);
    // The quad spans 297..303 in y: rows 297..302.
    for (int y : {297, 300, 302}) EXPECT_TRUE(line_drawn_at(200, y)) << "row " << y;
    for (int y : {295, 305}) EXPECT_FALSE(line_drawn_at(200, y)) << "row " << y;

    g_cls();
    draw_line(255, 300, 100, 300, 420, 10.0f);  // vertical, 10 wide: columns 295..304
    for (int x : {295, 304}) EXPECT_TRUE(line_drawn_at(x, 200)) << "column " << x;
    for (int x : {293, 306}) EXPECT_FALSE(line_drawn_at(x, 200)) << "column " << x;
}

// The pattern's extremes as the program takes them: all bits set covers
// exactly the segment, no bit set draws nothing. The line types' patterns
// on screen are checked in one table with the attributes.
TEST_F(SketraTest, SolidStippleDrawsTheWholeSegmentAndEmptyStippleNothing) {
    draw_line(255, 100, LINE_Y, 420, LINE_Y);
    EXPECT_EQ(count_pixels(100, 300, 320, 1, rgba_of(LINE_COLOUR)), 320);
    EXPECT_FALSE(line_drawn_at(98, LINE_Y));
    EXPECT_FALSE(line_drawn_at(422, LINE_Y));

    g_cls();
    draw_line(0, 100, LINE_Y, 420, LINE_Y);
    EXPECT_EQ(count_pixels(90, 290, 340, 20, rgba_of(LINE_COLOUR)), 0);
}

// ======================================================================
// Text program
// ======================================================================

TEST_F(SketraTest, TextProgramTintsTheGlyphCoverageWithItsColour) {
    // Row 0 of the texture is the top of the quad.
    const uint8_t coverage[4] = {255, 0,   // top: left full, right empty
                                 0, 128};  // bottom: left empty, right half
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2, 2, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

    const G_COLOR tint = {0.2f, 0.4f, 0.8f, 1.0f};
    glViewport(0, 0, sketra_width, sketra_height);
    g_use_program(g_texture_program);
    glUniform1i(g_texture_sampler_location, 0);
    glUniform4f(g_texture_color_location, tint.r, tint.g, tint.b, tint.a);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    const Rgba bg = background();
    EXPECT_TRUE(window_pixel_is(200, 150, rgba_of(tint)));
    EXPECT_TRUE(window_pixel_is(600, 150, bg));
    EXPECT_TRUE(window_pixel_is(200, 450, bg));
    EXPECT_TRUE(
        window_pixel_is(600, 450, over_background(tint.r, tint.g, tint.b, 128.0f / 255.0f)));
}
