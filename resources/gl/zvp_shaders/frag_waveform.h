/*
 * Paints waveform points and lines in the colour the vertex shader passes.
 */
#version 120
varying vec4 wf_out_color;

void main()
{
    gl_FragColor = wf_out_color;
}
