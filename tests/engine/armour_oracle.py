#!/usr/bin/env python3
"""Encodes a file's bytes as armour data lines by the alphabet rule, independently of the C++
code: 45 bytes per line, 6-bit values most significant first, value v written as v + 0x40 below
48 and as v itself from 48 on. Prints the data lines, one per line, with LF."""
import sys

def char(v):
    return chr(v + 0x40 if v < 48 else v)

data = open(sys.argv[1], "rb").read()
for start in range(0, len(data), 45):
    chunk = data[start:start + 45]
    bits = "".join(f"{b:08b}" for b in chunk)
    bits += "0" * (-len(bits) % 6)
    print("".join(char(int(bits[i:i + 6], 2)) for i in range(0, len(bits), 6)))
