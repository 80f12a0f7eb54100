#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_soap_writer from the project's own texts: each seed is a piece of
a text of the repository (the contract catalogue, the READMEs, the report's SQL) followed by the
bytes that pick an interface and an operation (libFuzzer's FuzzedDataProvider reads numbers from
the end of the input and texts from its front).

    python3 fuzz/soap_writer/make_seeds.py        (from the repository's root)"""

import glob
import hashlib
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
SOURCES = (sorted(glob.glob(os.path.join(ROOT, "src/services/*/*.json")))
           + [os.path.join(ROOT, "README.md"), os.path.join(ROOT, "src/services/README.md")]
           + sorted(glob.glob(os.path.join(ROOT, "src/reports/shipping/**/*.sql"), recursive=True))[:4])
# A referenced document as a service sends one, with its own namespaces.
DATASET = (b'<xs:schema id="NewDataSet" xmlns="" xmlns:xs="http://www.w3.org/2001/XMLSchema" '
           b'xmlns:msdata="urn:schemas-microsoft-com:xml-msdata"><xs:element name="NewDataSet" '
           b'msdata:IsDataSet="true"><xs:complexType><xs:choice minOccurs="0" maxOccurs="unbounded">'
           b'<xs:element name="Table1"/></xs:choice></xs:complexType></xs:element></xs:schema>')
INTERFACES = 16


def main():
    os.makedirs(OUT, exist_ok=True)
    texts = []
    for path in SOURCES:
        with open(path, "rb") as f:
            data = f.read()
        for start in range(0, min(len(data), 6000), 1500):
            texts.append(data[start:start + 1500])
    texts.append(DATASET)
    n = 0
    for i, text in enumerate(texts):
        interface = i % INTERFACES
        operation = (i * 7) % 101
        seed = text + bytes([operation, interface])
        name = hashlib.sha1(seed).hexdigest()
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(seed)
        n += 1
    print("%d seeds in %s" % (n, OUT))


if __name__ == "__main__":
    main()
