#!/usr/bin/env python3
"""Writes a tiny speech model in whisper.cpp's legacy ggml format.

English-only vocabulary, 64 dimensions, one layer. Every weight is zero except
the decoder's embeddings, which are set so that the greedy decoder always emits
a timestamp, " hello", " world", a later timestamp and the end of text, so a
run on any sound gives the two words with times. About 8 MB; a run takes a
fraction of a second.

Usage: make_test_whisper_model.py OUTPUT
"""
import struct
import sys

VOCAB, AUDIO_CTX, STATE, HEADS, LAYERS, TEXT_CTX, MELS = 51864, 1500, 64, 1, 1, 448, 80
END_OF_TEXT, FIRST_TIMESTAMP = 50256, 50363
HELLO, WORLD = 1000, 1001
# The token the decoder emits at each position.
SEQUENCE = [FIRST_TIMESTAMP, HELLO, WORLD, FIRST_TIMESTAMP + 50, END_OF_TEXT]


def main(path):
    with open(path, "wb") as out:
        def tensor(name, shape, data=None, half=False):
            count = 1
            for dim in shape:
                count *= dim
            out.write(struct.pack("<iii", len(shape), len(name), 1 if half else 0))
            out.write(struct.pack("<%di" % len(shape), *shape))
            out.write(name.encode())
            out.write(data if data is not None else bytes((2 if half else 4) * count))

        def matrix(rows, cols, cells, half=False):
            size = 2 if half else 4
            data = bytearray(size * rows * cols)
            for row, col, value in cells:
                struct.pack_into("<e" if half else "<f", data, size * (row * cols + col), value)
            return bytes(data)

        out.write(struct.pack("<I", 0x67676D6C))
        out.write(struct.pack("<11i", VOCAB, AUDIO_CTX, STATE, HEADS, LAYERS, TEXT_CTX, STATE, HEADS, LAYERS, MELS, 1))
        out.write(struct.pack("<ii", MELS, 201))
        out.write(bytes(4 * MELS * 201))
        out.write(struct.pack("<i", END_OF_TEXT))
        for token in range(END_OF_TEXT):
            text = {220: b" ", HELLO: b" hello", WORLD: b" world"}.get(token, b" w%d" % token)
            out.write(struct.pack("<I", len(text)))
            out.write(text)

        S = STATE

        def block(prefix, cross):
            norms = ["attn_ln", "mlp_ln"] + (["cross_attn_ln"] if cross else [])
            for norm in norms:
                tensor(prefix + norm + ".weight", [S])
                tensor(prefix + norm + ".bias", [S])
            tensor(prefix + "mlp.0.weight", [S, 4 * S], half=True)
            tensor(prefix + "mlp.0.bias", [4 * S])
            tensor(prefix + "mlp.2.weight", [4 * S, S], half=True)
            tensor(prefix + "mlp.2.bias", [S])
            for attention in ["attn"] + (["cross_attn"] if cross else []):
                p = prefix + attention
                tensor(p + ".query.weight", [S, S], half=True)
                tensor(p + ".query.bias", [S])
                tensor(p + ".key.weight", [S, S], half=True)
                tensor(p + ".value.weight", [S, S], half=True)
                tensor(p + ".value.bias", [S])
                tensor(p + ".out.weight", [S, S], half=True)
                tensor(p + ".out.bias", [S])

        tensor("encoder.positional_embedding", [S, AUDIO_CTX])
        tensor("encoder.conv1.weight", [3, MELS, S], half=True)
        tensor("encoder.conv1.bias", [1, S])
        tensor("encoder.conv2.weight", [3, S, S], half=True)
        tensor("encoder.conv2.bias", [1, S])
        tensor("encoder.ln_post.weight", [S])
        tensor("encoder.ln_post.bias", [S])
        for layer in range(LAYERS):
            block("encoder.blocks.%d." % layer, False)
        # Position p points at dimension p; token SEQUENCE[p] is the one whose
        # embedding points there too, so it wins at that position.
        tensor("decoder.positional_embedding", [S, TEXT_CTX],
               matrix(TEXT_CTX, S, [(p, p, 10.0) for p in range(len(SEQUENCE))]))
        tensor("decoder.token_embedding.weight", [S, VOCAB],
               matrix(VOCAB, S, [(t, i, 1.0) for i, t in enumerate(SEQUENCE)], half=True), half=True)
        tensor("decoder.ln.weight", [S], struct.pack("<%df" % S, *([1.0] * S)))
        tensor("decoder.ln.bias", [S])
        for layer in range(LAYERS):
            block("decoder.blocks.%d." % layer, True)


if __name__ == "__main__":
    main(sys.argv[1])
