#version 120
// Waveform cells: the point's opacity grows with the samples counted in its cell, of one channel or of
// their Rec. 709 luma.
uniform float wf_intensity;
uniform float wf_gain;
uniform vec3 wf_color;
uniform int wf_type;
uniform mat4 wf_matrix;
attribute vec4 wf_pos;
attribute vec3 wf_rgb;
varying vec4 wf_out_color;

void main()
{
    float count;
    if (wf_type == 1)
        count = wf_rgb.r;
    else if (wf_type == 2)
        count = wf_rgb.g;
    else if (wf_type == 4)
        count = wf_rgb.b;
    else
        count = dot(wf_rgb, vec3(0.2126, 0.7152, 0.0722));
    float alpha = wf_gain * count * (1.0 / 256.0) * wf_intensity;
    wf_out_color = vec4(wf_color, alpha);
    gl_Position = wf_matrix * wf_pos;
}
