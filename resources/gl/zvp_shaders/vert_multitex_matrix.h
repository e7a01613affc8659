// The vertex shader every textured program shares; the program prepends its defines.
uniform mat4 InProjectionMatrix;
attribute vec4 InVertex;
attribute vec2 InTexCoord0;
attribute vec3 InNormal;
varying vec2 TexCoord0;

void main()
{
    gl_Position = InProjectionMatrix * InVertex;
    TexCoord0 = InTexCoord0;
}
