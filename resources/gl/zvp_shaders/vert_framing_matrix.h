// Lines and rings of the overlays: the fixed colour of the draw passes through.
uniform mat4 InProjectionMatrix;
attribute vec4 InVertex;

void main()
{
    gl_Position = InProjectionMatrix * InVertex;
    gl_FrontColor = gl_Color;
}
