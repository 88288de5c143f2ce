#!/usr/bin/env python3
"""Writes sounds.json for the page: every sound table with the WAV file it renders to, and a
key per sound that changes with the table or the renderer, so the page's cache of rendered
sounds never serves a stale one.
  python3 web/sound_tables.py PAGE_DIR SOUNDS_DIR"""
import hashlib
import json
import os
import sys

# The page renders them in this order while the game runs: what is heard first comes first (the
# menus' and the character's effects), the long music last.
ORDER = {'effects': 0, 'scenes': 1, 'ambient': 2, 'music': 3}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page, sounds = sys.argv[1], sys.argv[2]
    renderer = hashlib.sha256()
    for name in ('quillbarrow-synth.wasm', 'quillbarrow-synth.js'):
        with open(os.path.join(page, name), 'rb') as f:
            renderer.update(f.read())
    tables = []
    for root, _, files in os.walk(sounds):
        for f in files:
            if f.endswith('.snd'):
                tables.append(os.path.relpath(os.path.join(root, f), sounds))
    tables.sort(key=lambda t: (ORDER.get(t.split(os.sep)[0], 9), t))
    out, seen = [], set()
    for t in tables:
        wav = os.path.splitext(os.path.basename(t))[0] + '.wav'
        if wav in seen:
            sys.exit(f'sound_tables.py: {t}: a second table renders to {wav}')
        seen.add(wav)
        with open(os.path.join(sounds, t), encoding='utf-8') as f:
            text = f.read()
        key = hashlib.sha256(renderer.digest() + text.encode('utf-8')).hexdigest()[:20]
        out.append({'table': t.replace(os.sep, '/'), 'wav': wav, 'key': key, 'text': text})
    tmp = os.path.join(page, 'sounds.json.tmp')
    with open(tmp, 'w', encoding='utf-8') as f:
        json.dump({'sounds': out}, f, separators=(',', ':'))
    os.replace(tmp, os.path.join(page, 'sounds.json'))


if __name__ == '__main__':
    main()
