// The video quad: the picture's rectangle texture, addressed in pixels, with the display channel mode.
struct ImageData
{
    int present;
    int priority;
    vec4 framing;
    vec2 convergence;
    vec2 size;
};

uniform sampler2DRect left_image;
uniform ImageData left_image_data;
uniform int display_channel_mode;
varying vec2 TexCoord0;

void main()
{
    if (left_image_data.present == 0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 c = texture2DRect(left_image, TexCoord0 * left_image_data.size);
    if (display_channel_mode == 1)
        c.rgb = vec3(c.r);
    else if (display_channel_mode == 2)
        c.rgb = vec3(c.g);
    else if (display_channel_mode == 3)
        c.rgb = vec3(c.b);
    gl_FragColor = vec4(c.rgb, 1.0);
}
