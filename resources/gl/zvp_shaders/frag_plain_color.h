// The translucent blue background of the statistics graphs.
varying vec2 TexCoord0;

void main()
{
    gl_FragColor = vec4(0.0 + 0.001 * TexCoord0.x, 0.0, 1.0, 0.25);
}
