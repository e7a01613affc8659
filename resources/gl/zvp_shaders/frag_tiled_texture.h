// One tile of a sprite sheet in a rectangle texture: tile index -> column and row of the sheet.
uniform sampler2DRect img;
uniform vec2 tileSize;
uniform float tilesWide;
uniform float index;
varying vec2 TexCoord0;

void main()
{
    float column = mod(index, tilesWide);
    float row = floor(index / tilesWide);
    vec2 at = (vec2(column, row) + TexCoord0.yx) * tileSize;
    gl_FragColor = texture2DRect(img, at);
}
