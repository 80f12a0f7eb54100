#!/usr/bin/python3
"""A real SOAP client reads every WSDL that korva-contracts writes and builds a request for every
operation of every interface from generated values; each request must validate against the
schemas of the WSDL it came from (libxml2, through lxml).

    zeep_requests.py KORVA_CONTRACTS WORKDIR

Prints one line per interface and a summary; exits 1 when any operation fails."""

import copy
import datetime
import decimal
import os
import subprocess
import sys

from lxml import etree
import zeep
from zeep.xsd import elements as xsd_elements

WSDL = "http://schemas.xmlsoap.org/wsdl/"
XS = "http://www.w3.org/2001/XMLSchema"
SOAP_ENV = "http://schemas.xmlsoap.org/soap/envelope/"
RPC_CHECK = "urn:korva:rpc-request"  # RPC wrappers are checked under a namespace of their own
MAX_DEPTH = 4                        # optional elements below this depth are left out


def interfaces(tool):
    out = subprocess.run([tool, "--interfaces"], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        # "6. ICargas (WSCargas) {GUID} document, 101 operations"
        parts = line.split()
        yield parts[2].strip("()") + "." + parts[1], parts[4].rstrip(",")


def enumerations(definitions):
    first = {}
    for schema in definitions.iter("{%s}schema" % XS):
        tns = schema.get("targetNamespace")
        for st in schema.findall("{%s}simpleType" % XS):
            values = st.findall("{%s}restriction/{%s}enumeration" % (XS, XS))
            if values:
                first["{%s}%s" % (tns, st.get("name"))] = values[0].get("value")
    return first


class Values:
    """Generated values for a zeep type: one item per array, the first member of an enumeration."""

    def __init__(self, enums):
        self.enums = enums

    def simple(self, t):
        qname = str(t.qname) if getattr(t, "qname", None) is not None else ""
        if qname in self.enums:
            return self.enums[qname]
        names = [c.__name__ for c in type(t).__mro__]
        # Most derived first: zeep's integer types derive from its Decimal.
        for name, value in (("Boolean", True), ("Base64Binary", b"\x00\x01korva\xff"),
                            ("DateTime", datetime.datetime(2026, 3, 4, 5, 6, 7)),
                            ("UnsignedByte", 7), ("Short", 12), ("Int", 34), ("Long", 56), ("Integer", 78),
                            ("Decimal", decimal.Decimal("12.345")), ("Double", 1.5), ("Float", 1.5),
                            ("String", "texto \u00e7\u00e3o")):
            if name in names:
                return value
        if "AnyType" in names or "AnySimpleType" in names:
            return "x"
        raise ValueError("no value for type %s (%s)" % (qname, names))

    def of_type(self, t, depth):
        if hasattr(t, "elements"):
            out = {}
            for name, element in t.elements:
                value = self.of_element(element, depth + 1)
                if value is not None:
                    out[name] = value
            return out
        return self.simple(t)

    def of_element(self, element, depth):
        if isinstance(element, xsd_elements.Any):
            return None
        if element.min_occurs == 0 and depth > MAX_DEPTH:
            return None
        value = self.of_type(element.type, depth)
        if element.max_occurs == "unbounded" or (isinstance(element.max_occurs, int) and element.max_occurs > 1):
            return [value]
        return value


def schema_for(wsdl_path, rpc, workdir):
    """The WSDL's schemas as files, imports resolved to them; RPC wrappers described from the parts."""
    definitions = etree.parse(wsdl_path).getroot()
    schemas = definitions.findall("{%s}types/{%s}schema" % (WSDL, XS))
    files = {s.get("targetNamespace"): os.path.join(workdir, "s%d.xsd" % i) for i, s in enumerate(schemas)}
    prefixes = {k: v for k, v in definitions.nsmap.items() if k}
    for s in schemas:
        root = etree.Element(s.tag, nsmap={**prefixes, **s.nsmap}, attrib=dict(s.attrib))
        for child in s:
            c = copy.deepcopy(child)
            if c.tag == "{%s}import" % XS and c.get("namespace") in files:
                c.set("schemaLocation", files[c.get("namespace")])
            root.append(c)
        etree.ElementTree(root).write(files[s.get("targetNamespace")])
    main = files[definitions.get("targetNamespace")]
    if rpc:
        root = etree.Element("{%s}schema" % XS, nsmap={**prefixes, "xs": XS}, targetNamespace=RPC_CHECK)
        for ns, f in files.items():
            etree.SubElement(root, "{%s}import" % XS, namespace=ns, schemaLocation=f)
        messages = {m.get("name"): m for m in definitions.findall("{%s}message" % WSDL)}
        for op in definitions.findall("{%s}portType/{%s}operation" % (WSDL, WSDL)):
            el = etree.SubElement(root, "{%s}element" % XS, name=op.get("name"))
            ct = etree.SubElement(el, "{%s}complexType" % XS)
            seq = etree.SubElement(ct, "{%s}sequence" % XS)
            for part in messages[op.get("name") + "Request"].findall("{%s}part" % WSDL):
                etree.SubElement(seq, "{%s}element" % XS, name=part.get("name"), type=part.get("type"),
                                 form="unqualified", nillable="true")
            etree.SubElement(ct, "{%s}anyAttribute" % XS, namespace="##other", processContents="skip")
        main = os.path.join(workdir, "rpc.xsd")
        etree.ElementTree(root).write(main)
    return etree.XMLSchema(etree.parse(main)), enumerations(definitions)


def wrapper_of(envelope, rpc):
    body = envelope.find("{%s}Body" % SOAP_ENV)
    children = [c for c in body if isinstance(c.tag, str)] if body is not None else []
    if len(children) != 1:
        raise ValueError("the Body does not hold one element")
    w = children[0]
    tag = "{%s}%s" % (RPC_CHECK, etree.QName(w).localname) if rpc else w.tag
    root = etree.Element(tag, nsmap={**w.nsmap, "korvarpc": RPC_CHECK} if rpc else w.nsmap, attrib=dict(w.attrib))
    root.text = w.text
    for c in w:
        root.append(copy.deepcopy(c))
    return root


def main():
    tool, workdir = sys.argv[1], os.path.abspath(sys.argv[2])
    total = failed = 0
    for name, style in interfaces(tool):
        d = os.path.join(workdir, name)
        os.makedirs(d, exist_ok=True)
        wsdl = os.path.join(d, "service.wsdl")
        subprocess.run([tool, "--wsdl", name, wsdl], check=True)
        rpc = style == "rpc"
        schema, enums = schema_for(wsdl, rpc, d)
        values = Values(enums)
        client = zeep.Client(wsdl)
        services = list(client.wsdl.services.values())
        ports = [p for s in services for p in s.ports.values()]
        bindings = set(client.wsdl.bindings)
        bad = []
        if len(ports) != len(bindings):
            bad.append("%d ports for %d bindings" % (len(ports), len(bindings)))
        built = operations = 0
        for port in ports:
            proxy = client.bind(services[0].name, port.name)
            for op_name, op in port.binding._operations.items():
                total += 1
                operations += 1
                try:
                    kwargs = values.of_type(op.input.body.type, 0)
                    envelope = client.create_message(proxy, op_name, **kwargs)
                    wrapper = wrapper_of(envelope, rpc)
                    if not schema.validate(wrapper):
                        raise ValueError("; ".join(str(e.message) for e in schema.error_log)[:600])
                    built += 1
                except Exception as e:  # every failure is reported with its operation
                    failed += 1
                    bad.append("%s: %s: %s" % (op_name, type(e).__name__, str(e)[:600]))
        print("%s: %d operations, %d requests built and valid" % (name, operations, built))
        for b in bad:
            print("  FAIL " + b)
    print("zeep %s: %d operations, %d failed" % (zeep.__version__, total, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
