// Writes the input unchanged.
void main() { fragColor = texture(uIn, vUV); }
