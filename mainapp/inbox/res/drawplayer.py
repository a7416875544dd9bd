#!/usr/bin/env python3
# Draws the inbox player's button faces (play, stop, previous, next) and the icons of the
# forwarding sheet and its mailbox list, reusing the main application's drawing helpers.
# Run it again after changing a picture: python3 drawplayer.py
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res"))
import types
# The helpers alone: the drawing script's own pictures (from "here = " on) are not drawn again.
art_path = os.path.join(sys.path[0], "drawart.py")
art = types.ModuleType("drawart")
src = open(art_path).read().split("\nhere = ")[0]
exec(compile(src, art_path, "exec"), art.__dict__)

here = os.path.dirname(os.path.abspath(__file__))

def play(c):
    c.poly([(0.3, 0.2), (0.3, 0.8), (0.78, 0.5)], art.GREEN)

def stop(c):
    c.rect(0.28, 0.28, 0.72, 0.72, art.BLACK)

def previous(c):
    c.rect(0.2, 0.25, 0.3, 0.75, art.BLACK)
    c.poly([(0.78, 0.25), (0.78, 0.75), (0.34, 0.5)], art.BLACK)

def following(c):
    c.rect(0.7, 0.25, 0.8, 0.75, art.BLACK)
    c.poly([(0.22, 0.25), (0.22, 0.75), (0.66, 0.5)], art.BLACK)

for name, draw in (("play", play), ("stop", stop), ("previous", previous), ("next", following)):
    c = art.Canvas(16)
    draw(c)
    art.write_bmp(os.path.join(here, name + ".bmp"), c)

# The mailbox icon of the forwarding list (609) and the sheet's icon (900).
for name, draw in (("mbxitem", art.mailbox), ("forward", art.send)):
    icons = []
    for size in (32, 16):
        c = art.Canvas(size)
        draw(c)
        icons.append(c)
    art.write_ico(os.path.join(here, name + ".ico"), icons)
