"""Draws the page's icons (a quill over a wheelbarrow of dreams) from one pixel grid: icon.svg,
icon-192.png, icon-512.png and the maskable icon-maskable-512.png in the folder given. Run by the browser build after each link."""
import struct
import sys
import zlib

PALETTE = {
    'k': (0x14, 0x0f, 0x1e), 'n': (0x6b, 0x3f, 0x27), 'o': (0x9c, 0x65, 0x36), 't': (0xd3, 0x9d, 0x5d),
    'W': (0xe6, 0xe1, 0xf0), 'w': (0xff, 0xff, 0xff), 'P': (0x7e, 0x4f, 0xc1), 'm': (0xc1, 0x7f, 0xe0),
    'y': (0xf4, 0xc9, 0x5d), '5': (0x8a, 0x80, 0xa0), ' ': (0x1a, 0x14, 0x23),
}
GRID = [
    "                ",
    "           kk   ",
    "          kWWk  ",
    "         kWwWk  ",
    "        kWwWk   ",
    "       kWwWk    ",
    "      kWWWk     ",
    "     kWWkk      ",
    "  k kmmk  k     ",
    " kykmPmPkkmk    ",
    " kttttttttttk  k",
    "  kooooooooook k",
    "   knnnnnnnnnkk ",
    "    kkkkkkkkk   ",
    "     k5k  k5k   ",
    "      k    k    ",
]


def png(size, margin=0):
    """The grid drawn into a square of `size` pixels, `margin` pixels of background around it."""
    scale = (size - 2 * margin) // 16
    inner = 16 * scale
    start = (size - inner) // 2
    rows = []
    for y in range(size):
        row = bytearray([0])
        gy = (y - start) // scale if start <= y < start + inner else None
        for x in range(size):
            gx = (x - start) // scale if start <= x < start + inner else None
            ch = GRID[gy][gx] if gy is not None and gx is not None else ' '
            row.extend(PALETTE[ch])
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) +
            chunk(b'IEND', b''))


def svg():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" shape-rendering="crispEdges">']
    for y, line in enumerate(GRID):
        for x, ch in enumerate(line):
            r, g, b = PALETTE[ch]
            out.append(f'<rect x="{x}" y="{y}" width="1" height="1" fill="#{r:02x}{g:02x}{b:02x}"/>')
    out.append('</svg>\n')
    return ''.join(out)


def main(folder):
    for size in (192, 512):
        data = png(size)
        with open(f'{folder}/icon-{size}.png', 'wb') as f:
            f.write(data)
    # A launcher may cut a maskable icon to a circle or a rounded square: the picture keeps to the
    # middle 80 % (here 384 of 512 pixels, a whole-number scale of the grid) on an opaque ground.
    with open(f'{folder}/icon-maskable-512.png', 'wb') as f:
        f.write(png(512, margin=64))
    with open(f'{folder}/icon.svg', 'w') as f:
        f.write(svg())


if __name__ == '__main__':
    main(sys.argv[1])
