#!/usr/bin/env python3
"""Writes the fax view's tool cursors (32 x 32, monochrome .cur files) from the pictures
below: '#' black, '.' white, ' ' transparent, 'o' the hot spot (black). Run from this folder."""
import struct

PICTURES = {
    # Drawing: a thin cross.
    "draw.cur": """
               #
               #
               #
               #
               #
               #
               #
        #######o#######
               #
               #
               #
               #
               #
               #
               #
""",
    # Drawing while pages are still being rendered: the cross with a small hourglass.
    "drawbusy.cur": """
               #
               #
               #
               #
               #
               #
               #
        #######o#######
               #
               #     #######
               #     #.....#
               #      #...#
               #       #.#
               #       #.#
               #      #...#
                     #.....#
                     #######
""",
    # No drop: a circle with a bar.
    "nodrop.cur": """
          ######
        ##......##
       #..######..#
      #..##    ##..#
     #..#       ##..#
     #.#       ##.#.#
    #..#      ##.# #.#
    #.#      ##.#  #.#
    #.#     #o.#   #.#
    #.#    ##.#    #.#
    #.#   ##.#     #.#
    #..# ##.#     #..#
     #.#.#.#      #.#
     #..##       #..#
      #..##    ##..#
       #..######..#
        ##......##
          ######
""",
    "sizenwse.cur": """
 #######
 #.....#
 #....#
 #...#
 #....#
 #.#...#
 ##  #...#
       #...#
        #o..#
         #...#
           #...#  ##
            #...#.#
             #....#
              #...#
             #....#
            #.....#
            #######
""",
    "sizenesw.cur": """
            #######
            #.....#
             #....#
              #...#
             #....#
            #...#.#
          #...#  ##
        #...#
       #..o#
      #...#
    #...#
 ## #...#
 #.#...#
 #....#
 #...#
 #....#
 #.....#
 #######
""",
    "sizens.cur": """
        #
       #.#
      #...#
     #.....#
    #.......#
    ####.####
       #.#
       #.#
       #o#
       #.#
       #.#
    ####.####
    #.......#
     #.....#
      #...#
       #.#
        #
""",
    "sizewe.cur": """
     #         #
    ##         ##
   #.#         #.#
  #..###########..#
 #.......o.........#
  #..###########..#
   #.#         #.#
    ##         ##
     #         #
""",
    # Moving: four arrows.
    "move.cur": """
          #
         #.#
        #...#
       #.....#
      ####.####
    #    #.#    #
   ##    #.#    ##
  #.######.######.#
 #........o........#
  #.######.######.#
   ##    #.#    ##
    #    #.#    #
      ####.####
       #.....#
        #...#
         #.#
          #
""",
}


def cursor(picture):
    rows = picture.strip("\n").split("\n")
    size = 32
    xor = [[0] * size for _ in range(size)]
    andm = [[1] * size for _ in range(size)]
    hot = (0, 0)
    for y, row in enumerate(rows[:size]):
        for x, ch in enumerate(row[:size]):
            if ch in "#o":
                andm[y][x], xor[y][x] = 0, 0
            elif ch == ".":
                andm[y][x], xor[y][x] = 0, 1
            if ch == "o":
                hot = (x, y)

    def bits(mask):
        out = b""
        for y in reversed(range(size)):  # bottom-up rows
            for x0 in range(0, size, 8):
                v = 0
                for b in range(8):
                    v = (v << 1) | mask[y][x0 + b]
                out += bytes([v])
        return out

    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    image = header + palette + bits(xor) + bits(andm)
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, hot[0], hot[1], len(image), 22) + image


for name, picture in PICTURES.items():
    with open(name, "wb") as f:
        f.write(cursor(picture))
