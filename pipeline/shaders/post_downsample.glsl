// One mipmap level from the level below it, the only level the texture shows
// while it is drawn: the bilinear sample at the centre of each texel of the
// half-size level, the mean of the 2 x 2 texels under it.
void main() { fragColor = textureLod(uIn, vUV, 0.0); }
