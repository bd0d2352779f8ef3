#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Puts the page together as one file: the markup with its style, the module (as base64, in a
# data block that is never run as script) and the core's loader with the page's script inline,
# under a Content-Security-Policy that allows nothing but those very inline parts (by their
# hashes) and the module's compilation.
#   assemble_web_page.py SOURCE_DIR CORE_JS CORE_WASM OUT
import base64
import hashlib
import sys

src, core_js, core_wasm, out = sys.argv[1:5]


def read(path):
    with open(path, encoding='utf-8') as f:
        return f.read()


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode('utf-8')).digest()).decode() + "'"


with open(core_wasm, 'rb') as f:
    wasm = base64.b64encode(f.read()).decode()
style = read(f'{src}/page.css')
# The core's loader and the page's script as one inline script: between two scripts the browser
# may go back to its other work first, which held a first load's start back by tens of ms.
script = read(core_js) + '\n' + read(f'{src}/page.js')
csp = ("default-src 'none'; "
       f"script-src {digest(script)} 'wasm-unsafe-eval'; "
       f"style-src {digest(style)}; "
       "base-uri 'none'; form-action 'none'")
page = read(f'{src}/page.html')
# The inline parts go in last, so that nothing in them is taken for a placeholder.
page = page.replace('@CSP@', csp)
for name, text in (('@STYLE@', style), ('@MODULE@', wasm), ('@SCRIPT@', script)):
    before, after = page.split(name)
    page = before + text + after
with open(out, 'w', encoding='utf-8', newline='\n') as f:
    f.write(page)
