// The pixel-masking magnifier: the picture's rectangle texture, one channel as grey in modes 1 to 3.
uniform sampler2DRect img;
uniform int display_channel_mode;
varying vec2 TexCoord0;

void main()
{
    vec4 c = texture2DRect(img, TexCoord0);
    if (display_channel_mode == 1)
        c = vec4(c.r, c.r, c.r, 1.0);
    else if (display_channel_mode == 2)
        c = vec4(c.g, c.g, c.g, 1.0);
    else if (display_channel_mode == 3)
        c = vec4(c.b, c.b, c.b, 1.0);
    gl_FragColor = c;
}
