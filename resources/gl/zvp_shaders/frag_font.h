// Glyphs of the on-screen text from the atlas.
uniform sampler2D img;
varying vec2 TexCoord0;

void main()
{
    gl_FragColor = texture2D(img, TexCoord0);
}
