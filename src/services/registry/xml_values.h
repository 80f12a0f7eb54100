#pragma once
// Checks and lexical forms of the values the SOAP serializer writes: texts hold only characters
// XML allows, numbers fit their XML schema type, dates are xs:dateTime, byte streams go as base64.
// Each function returns the empty text on success and fills `problem` otherwise.

#include "services/registry/types.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <libxml/xmlwriter.h>

namespace korva::services {

// The first character of `text` outside XML 1.0's Char production, described ("U+0001", "a lone
// surrogate U+D800"); empty when every character is allowed.
QString forbiddenXmlCharacter(const QString &text);

// Lexical form of a scalar of a built-in kind, as its XML schema type reads it. An invalid
// QVariant gives the type's zero value. False (with `problem`) when the value has no such form.
bool scalarLexical(Kind kind, const QVariant &value, QString *out, QString *problem);

// The bytes of a byte-stream value: a QByteArray, or a list of byte values (0..255).
bool byteStream(const QVariant &scalar, const QVariantList &items, QByteArray *out, QString *problem);

// Parses a referenced XML document (no network, no DTD loading, no entity substitution) and
// writes its root element, with its namespaces, attributes, text, comments and processing
// instructions, through `writer`. `defaultNs` is the default namespace in scope where the root is
// written. A document that does not parse, or that carries a DTD, is refused with `problem`.
bool writeReferencedDocument(xmlTextWriterPtr writer, const QByteArray &document, const QString &defaultNs,
                             QString *problem);

}  // namespace korva::services
