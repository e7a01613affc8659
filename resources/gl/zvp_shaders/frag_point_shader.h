// Grid lines and samples of the statistics graphs: orange, yellow where a sample is marked (u = 0.5).
varying vec2 TexCoord0;

void main()
{
    gl_FragColor = vec4(1.0, 0.5 + TexCoord0.x, 0.0, 1.0);
}
