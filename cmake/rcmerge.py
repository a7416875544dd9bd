#!/usr/bin/env python3
"""Link launcher of the Windows trees: merges the resource objects of one module.

A module's resources come from several scripts (one per part of the module, each with its
own header), compiled one by one. The linker cannot merge two objects that hold the same
resource: string tables are resources of 16 strings each (ids 16n to 16n+15), so two
scripts with strings in the same block of 16 made the linker keep one block and drop the
other's strings without a word (or crash), and icon images, which the resource compiler
numbers from 1 in every script, collided the same way.

Called as   rcmerge.py WINDRES -- LINK-COMMAND...
When the link command names more than one resource object (*.rc.res), they are read back,
merged into one (string blocks slot by slot, icon and cursor images renumbered so that each
script's groups keep their own images), written as one object next to the output and the
link command runs with it in their place. The same string id with two different texts, or
two different resources of the same type, name and language, stop the link with a message
naming both scripts."""

import os
import struct
import subprocess
import sys

RT_CURSOR, RT_ICON, RT_STRING, RT_GROUP_CURSOR, RT_GROUP_ICON = 1, 3, 6, 12, 14


def fail(message):
    sys.stderr.write("rcmerge: %s\n" % message)
    sys.exit(1)


def align4(n):
    return (n + 3) & ~3


def _unused_read_id(data, pos):
    if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    chars = []
    while True:
        c = struct.unpack_from("<H", data, pos)[0]
        pos += 2
        if c == 0:
            return "".join(chars), pos
        chars.append(chr(c))


def write_id(value):
    if isinstance(value, int):
        return struct.pack("<HH", 0xFFFF, value)
    return value.encode("utf-16-le") + b"\0\0"


class Resource:
    def __init__(self, rtype, name, lang, flags, version, characteristics, data, origin):
        self.type, self.name, self.lang = rtype, name, lang
        self.flags, self.version, self.characteristics = flags, version, characteristics
        self.data, self.origin = data, origin

    def key(self):
        return (self.type, self.name, self.lang)

    def encode(self):
        ids = write_id(self.type) + write_id(self.name)
        header_size = align4(8 + len(ids)) + 16
        out = struct.pack("<II", len(self.data), header_size) + ids
        out += b"\0" * (align4(len(out)) - len(out))
        out += struct.pack("<IHHII", 0, self.flags, self.lang, self.version, self.characteristics)
        out += self.data
        return out + b"\0" * (align4(len(out)) - len(out))


def read_coff(path, origin):
    """The resources of a compiled resource object, read from its .rsrc section (the
    resource compiler's own conversion back to a resource file drops the languages)."""
    data = open(path, "rb").read()
    sections = struct.unpack_from("<H", data, 2)[0]
    optional = struct.unpack_from("<H", data, 16)[0]
    rsrc = None
    for i in range(sections):
        at = 20 + optional + 40 * i
        if data[at:at + 8].rstrip(b"\0") == b".rsrc":
            size, pointer = struct.unpack_from("<II", data, at + 16)
            rsrc = data[pointer:pointer + size]
    if rsrc is None:
        return []

    def entry_id(value):
        if value & 0x80000000:
            at = value & 0x7FFFFFFF
            n = struct.unpack_from("<H", rsrc, at)[0]
            return rsrc[at + 2:at + 2 + 2 * n].decode("utf-16-le").upper()
        return value

    def entries(at):
        named, ids = struct.unpack_from("<HH", rsrc, at + 12)
        for i in range(named + ids):
            yield struct.unpack_from("<II", rsrc, at + 16 + 8 * i)

    items = []
    for type_id, type_at in entries(0):
        for name_id, name_at in entries(type_at & 0x7FFFFFFF):
            for lang, leaf in entries(name_at & 0x7FFFFFFF):
                offset, size = struct.unpack_from("<II", rsrc, leaf)
                items.append(Resource(entry_id(type_id), entry_id(name_id), lang, 0x1030, 0, 0,
                                      rsrc[offset:offset + size], origin))
    return items


def string_slots(block):
    slots, pos = [], 0
    for _ in range(16):
        n = struct.unpack_from("<H", block, pos)[0] if pos + 2 <= len(block) else 0
        slots.append(block[pos + 2:pos + 2 + 2 * n])
        pos += 2 + 2 * n
    return slots


def string_block(slots):
    return b"".join(struct.pack("<H", len(s) // 2) + s for s in slots)


def renumber_images(items, next_id):
    """Gives the icon and cursor images of one script ids no other script uses, and points
    that script's group directories at them."""
    remap = {RT_ICON: {}, RT_CURSOR: {}}
    for r in items:
        if r.type in remap and isinstance(r.name, int):
            remap[r.type][r.name] = next_id[r.type]
            r.name = next_id[r.type]
            next_id[r.type] += 1
    for r in items:
        image_type = {RT_GROUP_ICON: RT_ICON, RT_GROUP_CURSOR: RT_CURSOR}.get(r.type)
        if image_type is None or len(r.data) < 6:
            continue
        count = struct.unpack_from("<H", r.data, 4)[0]
        body = bytearray(r.data)
        for i in range(count):
            at = 6 + 14 * i + 12
            if at + 2 > len(body):
                break
            old = struct.unpack_from("<H", body, at)[0]
            struct.pack_into("<H", body, at, remap[image_type].get(old, old))
        r.data = bytes(body)


def merge(scripts):
    merged, order = {}, []
    next_id = {RT_ICON: 1, RT_CURSOR: 1}
    for items in scripts:
        renumber_images(items, next_id)
        for r in items:
            k = r.key()
            if k not in merged:
                merged[k] = r
                order.append(k)
                continue
            held = merged[k]
            if r.type == RT_STRING:
                mine, theirs = string_slots(held.data), string_slots(r.data)
                for i in range(16):
                    if theirs[i] and mine[i] and theirs[i] != mine[i]:
                        fail("string %d is defined differently in %s and %s"
                             % ((r.name - 1) * 16 + i, held.origin, r.origin))
                    if theirs[i]:
                        mine[i] = theirs[i]
                held.data = string_block(mine)
            elif r.data != held.data:
                fail("resource type %s name %s language 0x%04x is defined differently in %s and %s"
                     % (r.type, r.name, r.lang, held.origin, r.origin))
    return [merged[k] for k in order]


def main(argv):
    if "--" not in argv:
        fail("usage: rcmerge.py WINDRES -- LINK-COMMAND...")
    split = argv.index("--")
    windres, command = argv[1], argv[split + 1:]
    resources = [a for a in command if a.endswith(".rc.res")]
    if len(resources) > 1:
        output = command[command.index("-o") + 1] if "-o" in command else "module"
        stem = os.path.join(os.path.dirname(resources[0]) or ".",
                            os.path.basename(output) + ".merged")
        scripts = []
        for obj in resources:
            scripts.append(read_coff(obj, obj))
        merged_res, merged_obj = stem + ".res", stem + ".rc.obj"
        with open(merged_res, "wb") as out:
            out.write(struct.pack("<II", 0, 32) + b"\xff\xff\0\0\xff\xff\0\0" + b"\0" * 16)
            for r in merge(scripts):
                out.write(r.encode())
        subprocess.run([windres, "-J", "res", "-O", "coff", "-i", merged_res, "-o", merged_obj],
                       check=True)
        first = command.index(resources[0])
        command = [a for a in command if not a.endswith(".rc.res")]
        command.insert(first, merged_obj)
    os.execvp(command[0], command)


if __name__ == "__main__":
    main(sys.argv)
