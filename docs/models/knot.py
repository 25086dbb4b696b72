#!/usr/bin/env python3
"""Writes knot.obj: a (2, 3) torus knot as a tube, the model the README's pictures show."""
import math
import sys

TURNS, SIDES = 240, 14  # along the knot, round the tube
P, Q, TUBE = 2, 3, 0.42


def centre(t):
    r = 2 + math.cos(Q * t)
    return (r * math.cos(P * t), r * math.sin(P * t), -math.sin(Q * t))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


out = open(sys.argv[1] if len(sys.argv) > 1 else "knot.obj", "w")
out.write("# a (2, 3) torus knot, made by knot.py\n")
for i in range(TURNS):
    t = 2 * math.pi * i / TURNS
    c = centre(t)
    along = unit(sub(centre(t + 1e-4), c))
    side = unit(cross(along, (0, 0, 1)))
    up = cross(side, along)
    for j in range(SIDES):
        a = 2 * math.pi * j / SIDES
        p = [c[k] + TUBE * (math.cos(a) * side[k] + math.sin(a) * up[k]) for k in range(3)]
        out.write("v %.5f %.5f %.5f\n" % tuple(p))
for i in range(TURNS):
    for j in range(SIDES):
        a = i * SIDES + j + 1
        b = ((i + 1) % TURNS) * SIDES + j + 1
        c = ((i + 1) % TURNS) * SIDES + (j + 1) % SIDES + 1
        d = i * SIDES + (j + 1) % SIDES + 1
        out.write("f %d %d %d %d\n" % (a, b, c, d))
