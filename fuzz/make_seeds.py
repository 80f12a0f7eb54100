#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the project's own texts and tests.
Run from the repository root; existing seeds are kept, new ones added by content hash."""
import glob, hashlib, os, re, struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    d = os.path.join(ROOT, 'fuzz', target, 'corpus')
    os.makedirs(d, exist_ok=True)
    name = hashlib.sha1(data).hexdigest()[:16]
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


def cpp_strings(path):
    """Plain C string literals of a source file (adjacent literals joined, escapes read)."""
    text = open(path, encoding='utf-8').read()
    out = []
    for m in re.finditer(r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)', text):
        parts = re.findall(r'"((?:[^"\\\n]|\\.)*)"', m.group(1))
        s = ''.join(parts)
        try:
            s = bytes(s, 'utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8')
        except (UnicodeDecodeError, UnicodeEncodeError):
            continue
        out.append(s)
    for m in re.finditer(r'R"([^(\s]*)\((.*?)\)\1"', text, re.S):
        out.append(m.group(2))
    return out


SQL_START = re.compile(r'^\s*(/\*.*?\*/\s*)?(select|begin|delete|update|insert|set role|\()', re.I | re.S)

# Oracle dialect bridge: the product's SQL texts and the statements of the bridge's tests.
def sql_text(f):
    # A line "@@<piece>" is the skeleton's shared piece, as reports::sqlText reads it.
    lines = []
    for line in open(f, 'rb').read().split(b'\n'):
        if line.startswith(b'@@') and b' ' not in line:
            line = open(os.path.join(ROOT, 'src/reports/common/sql', line[2:].decode() + '.sql'), 'rb').read()
        lines.append(line)
    return b'\n'.join(lines)


for f in sorted(glob.glob(os.path.join(ROOT, 'src/reports/*/sql/*.sql'))):
    put('oracle_bridge', sql_text(f))
for f in sorted(glob.glob(os.path.join(ROOT, 'tests/hostdb/**/*.cpp'), recursive=True)
                + glob.glob(os.path.join(ROOT, 'tests/data/*.cpp'))):
    for s in cpp_strings(f):
        if SQL_START.match(s) and len(s) > 8:
            put('oracle_bridge', s)
            put('script_splitter', s + ';\n')

# Format models: formats and texts of the bridge's tests, with a few values.
formats = set()
texts = set()
for f in glob.glob(os.path.join(ROOT, 'tests/hostdb/bridge/*.cpp')):
    src = open(f, encoding='utf-8').read()
    formats.update(re.findall(r"TO_CHAR\([^,']*,\s*'([^']*)'\)", src, re.I))
    formats.update(re.findall(r"TO_DATE\('[^']*',\s*'([^']*)'\)", src, re.I))
    texts.update(re.findall(r"TO_DATE\('([^']*)'", src, re.I))
    texts.update(re.findall(r"TO_NUMBER\('([^']*)'", src, re.I))
formats.update(['DD/MM/YYYY', 'DDMMYY', 'DD/MM/YYYY HH24:MI:SS', 'FM999G999D00', '990.00', '9,999.99', 'S0000',
                '999MI', 'FMDay, DD "de" Month', 'YYYY-MM-DD', 'Q', 'WW', 'DDD', 'J'])
texts.update(['09/12/2025', '31/12/1999 23:59:59', '1.5', '-0,5', '1e5', ''])
values = [0.0, 1.5, -1234.5678, 46000.75, 2958465.0, -693593.0, 1e17, 0.005]
for i, fm in enumerate(sorted(formats)):
    for j, v in enumerate(values):
        if (i + j) % 3 == 0:
            t = sorted(texts)[(i * 7 + j) % len(texts)]
            put('format_models', struct.pack('<d', v) + fm.encode() + b'\0' + t.encode())

# Numeric edit: decimals/locale byte, start value byte, then keys, pastes and selections.
for seq in [b'\x02\x00123,45', b'\x02\x03-7s\x00\x00-', b'\x82\x05p\x0512.5e', b'\x00\x06k9k9k9',
            b'\x02\x00p\x1412345678901234567890', b'\x04\x0a,s\x01\x02\x08\x18p\x01-',
            b'\x02\x00' + b'9' * 20, b'\x03\x07s\x00\x01\x16p\x031,2']:
    put('numedit_keys', seq)

# Layout loader: the product's layouts and the ones its tests write.
for f in sorted(glob.glob(os.path.join(ROOT, 'src/reports/*/layouts/*.json'))):
    put('layout_loader', open(f, 'rb').read())
for f in sorted(glob.glob(os.path.join(ROOT, 'tests/report/*.cpp')) + glob.glob(os.path.join(ROOT, 'tests/report/*.h'))):
    for s in cpp_strings(f):
        if s.lstrip().startswith('{') and len(s) > 20:
            put('layout_loader', s)

for f in sorted(glob.glob(os.path.join(ROOT, 'src/report/*.md'))):
    for block in re.findall(r'```json\n(.*?)```', open(f, encoding='utf-8').read(), re.S):
        put('layout_loader', block)

# Localizer INI reader: the files of its tests.
for f in sorted(glob.glob(os.path.join(ROOT, 'tests/i18n/*.cpp'))):
    for s in cpp_strings(f):
        if '[' in s and '=' in s:
            put('localizer_ini', s)
put('localizer_ini', '\ufeff; traducao\r\n[Português]\r\nOK=Certo\r\nCancel=Cancelar\r\n[English]\r\nOK\\==OK\\s\\n\r\n')

# Script splitter: scripts of korva-sql's tests.
for f in sorted(glob.glob(os.path.join(ROOT, 'tests/apps/korva-sql/*.cpp'))):
    for s in cpp_strings(f):
        if '\n' in s:
            put('script_splitter', s)
