#pragma once

#include <QString>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>

class QOpenGLShaderProgram;

namespace SCENE {

class SceneUtil;

// A GLSL program of the viewer from the files of ":/gl/zvp_shaders/": a fragment shader file (none for
// an empty name) and a vertex shader, both behind the program's defines.
class Shader
{
public:
    static constexpr char const* ResourceFolder = ":/gl/zvp_shaders/";
    static constexpr char const* SharedVertexShader = "vert_multitex_matrix.h";

    Shader(QString fragmentFile, boost::shared_ptr<SceneUtil> sceneUtil);
    virtual ~Shader();
    Shader(Shader const&) = delete;
    Shader& operator=(Shader const&) = delete;

    // Compiles both stages behind the startup defines and `defines`, links and looks up the attributes.
    bool initShader(QString defines, QString vertexFile = SharedVertexShader);
    bool isLinked() const;
    bool bind();
    void release();
    // A row-major 4 × 4 matrix, handed to GL transposed.
    void bind_uniforms(float const* matrix);
    virtual QString getStartupDefines() const;
    // Detaches and deletes the compiled stages.
    void removeAllShaders();

    int vertexLocation() const { return m_vertexLocation; }
    int texCoordLocation() const { return m_texCoordLocation; }
    int matrixLocation() const { return m_matrixLocation; }
    int uniformLocation(char const* name) const;
    QOpenGLShaderProgram& program() { return *m_program; }

    // The text of a file of the resource folder; empty when it is missing.
    static QString loadSource(QString const& file);

protected:
    boost::weak_ptr<SceneUtil> m_sceneUtil;

private:
    QString m_fragmentFile;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    bool m_bound = false;
    int m_vertexLocation = -1;
    int m_texCoordLocation = -1;
    int m_matrixLocation = -1;
};

// The on-screen text: the atlas on one texture unit.
class Font_TextureShader : public Shader
{
public:
    explicit Font_TextureShader(boost::shared_ptr<SceneUtil> sceneUtil);
    bool init_uniforms(int textureUnit);
    void bind_uniforms(float const* matrix, int textureUnit);

private:
    int m_imageLocation = -1;
};

// One tile of a sprite sheet in a rectangle texture.
class TileTextureShader : public Shader
{
public:
    explicit TileTextureShader(boost::shared_ptr<SceneUtil> sceneUtil);
    // The sheet's size in pixels gives the tile size with the tile counts of bind_uniforms.
    bool init_uniforms(int sheetWidth, int sheetHeight);
    void bind_uniforms(float const* matrix, int textureUnit, int tilesPerRow, int tileRows, int index);

private:
    int m_sheetWidth = 0;
    int m_sheetHeight = 0;
    int m_imageLocation = -1;
    int m_tileSizeLocation = -1;
    int m_tilesWideLocation = -1;
    int m_indexLocation = -1;
};

} // namespace SCENE
