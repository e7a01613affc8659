#version 120
// Graticule lines and the picked point's markers, in one colour.
uniform vec4 wf_color;
uniform mat4 wf_matrix;
attribute vec4 wf_pos;
varying vec4 wf_out_color;

void main()
{
    wf_out_color = wf_color;
    gl_Position = wf_matrix * wf_pos;
}
