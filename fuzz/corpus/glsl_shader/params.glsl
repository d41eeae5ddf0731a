uniform float gain; // @param min=0 max=2 default=1 label="Gain"
uniform vec3 tint; // @param default=1,0.5,0.25
