/*
 * Builds GLSL programs from files in the Qt resource library and sets their uniforms, with two
 * small programs on top for text and for sprite tiles. A program is usable only after initShader
 * has compiled and linked it, and the init_uniforms methods look up their locations after that.
 * Uniform values go to the program that is bound, so a draw calls bind, then bind_uniforms, then
 * release.
 */
#include "viewer/render/gl/Shader.h"

#include "core/Logger.h"

#include <QFile>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>

#include <mutex>

// The shader files compile into the shared resource library; nothing else references them.
int qInitResources_gl();

namespace SCENE {

Shader::Shader(QString fragmentFile, boost::shared_ptr<SceneUtil> sceneUtil)
    : m_sceneUtil(sceneUtil), m_fragmentFile(std::move(fragmentFile)),
      m_program(std::make_unique<QOpenGLShaderProgram>())
{
}

// Defaulted here because the header only forward-declares QOpenGLShaderProgram, and unique_ptr
// needs the full type to delete it.
Shader::~Shader() = default;

QString Shader::loadSource(QString const& file)
{
    // Registration has to come before the first open, or the path is not found; call_once keeps it
    // to one run even when several threads load at once.
    static std::once_flag registered;
    std::call_once(registered, [] { qInitResources_gl(); });
    QFile source(QString::fromLatin1(ResourceFolder) + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(source.readAll());
}

QString Shader::getStartupDefines() const
{
    return QStringLiteral("#version 120\n#extension GL_ARB_texture_rectangle : enable\n");
}

// Stops at the first failure and returns false, leaving the three locations as they were. The
// blocks are joined as plain text, so the defines have to end in a newline or their last line runs
// into the shader's first.
bool Shader::initShader(QString defines, QString vertexFile)
{
    // #version has to come first, so the startup block leads unless the caller's block brings its own.
    QString const header = defines.startsWith("#version") ? defines : getStartupDefines() + defines;
    QString const vertex = loadSource(vertexFile);
    if (vertex.isEmpty()) {
        Logger::Instance().log(1, "Shader file %s is missing\n", vertexFile.toUtf8().constData());
        return false;
    }
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, header + vertex))
        return false;
    if (!m_fragmentFile.isEmpty()) {
        QString const fragment = loadSource(m_fragmentFile);
        if (fragment.isEmpty()) {
            Logger::Instance().log(1, "Shader file %s is missing\n", m_fragmentFile.toUtf8().constData());
            return false;
        }
        if (!m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, header + fragment))
            return false;
    }
    if (!m_program->link())
        return false;
    // Locations exist only in a linked program, so the lookups follow the link. A name the program
    // does not use gives -1, which bind_uniforms skips for the matrix.
    m_vertexLocation = m_program->attributeLocation("InVertex");
    m_texCoordLocation = m_program->attributeLocation("InTexCoord0");
    m_matrixLocation = m_program->uniformLocation("InProjectionMatrix");
    return true;
}

bool Shader::isLinked() const
{
    return m_program->isLinked();
}

bool Shader::bind()
{
    m_bound = m_program->bind();
    return m_bound;
}

// Releasing a QOpenGLShaderProgram unbinds whichever program is current, so it is done only after
// a successful bind() of this one.
void Shader::release()
{
    if (m_bound)
        m_program->release();
    m_bound = false;
}

void Shader::bind_uniforms(float const* matrix)
{
    // QMatrix4x4 takes its values row by row, as ours are stored.
    if (m_matrixLocation >= 0)
        m_program->setUniformValue(m_matrixLocation, QMatrix4x4(matrix));
}

void Shader::removeAllShaders()
{
    m_program->removeAllShaders();
}

int Shader::uniformLocation(char const* name) const
{
    return m_program->uniformLocation(name);
}

Font_TextureShader::Font_TextureShader(boost::shared_ptr<SceneUtil> sceneUtil)
    : Shader("frag_font.h", std::move(sceneUtil))
{
}

bool Font_TextureShader::init_uniforms(int textureUnit)
{
    m_imageLocation = uniformLocation("img");
    if (m_imageLocation < 0)
        return false;
    // A uniform can only be set on the bound program, so the sampler's unit is written inside a
    // short bind and release.
    if (bind()) {
        program().setUniformValue(m_imageLocation, textureUnit);
        release();
    }
    return true;
}

void Font_TextureShader::bind_uniforms(float const* matrix, int textureUnit)
{
    Shader::bind_uniforms(matrix);
    program().setUniformValue(m_imageLocation, textureUnit);
}

TileTextureShader::TileTextureShader(boost::shared_ptr<SceneUtil> sceneUtil)
    : Shader("frag_tiled_texture.h", std::move(sceneUtil))
{
}

bool TileTextureShader::init_uniforms(int sheetWidth, int sheetHeight)
{
    m_sheetWidth = sheetWidth;
    m_sheetHeight = sheetHeight;
    m_imageLocation = uniformLocation("img");
    m_tileSizeLocation = uniformLocation("tileSize");
    m_tilesWideLocation = uniformLocation("tilesWide");
    m_indexLocation = uniformLocation("index");
    return m_imageLocation >= 0 && m_tileSizeLocation >= 0 && m_tilesWideLocation >= 0 &&
           m_indexLocation >= 0;
}

// The program has to be bound already and init_uniforms done. A 512 x 256 sheet with 8 tiles a row
// and 4 rows gives tiles of 64 x 64 pixels; a count of zero gives size 0 instead of a division by
// zero.
void TileTextureShader::bind_uniforms(float const* matrix, int textureUnit, int tilesPerRow, int tileRows,
                                      int index)
{
    Shader::bind_uniforms(matrix);
    QOpenGLShaderProgram& p = program();
    p.setUniformValue(m_imageLocation, textureUnit);
    // A rectangle texture is addressed in pixels: a tile is the sheet divided by the tile counts.
    float const tileWidth = tilesPerRow > 0 ? float(m_sheetWidth) / float(tilesPerRow) : 0.0f;
    float const tileHeight = tileRows > 0 ? float(m_sheetHeight) / float(tileRows) : 0.0f;
    p.setUniformValue(m_tileSizeLocation, tileWidth, tileHeight);
    p.setUniformValue(m_tilesWideLocation, float(tilesPerRow));
    p.setUniformValue(m_indexLocation, float(index));
}

} // namespace SCENE
