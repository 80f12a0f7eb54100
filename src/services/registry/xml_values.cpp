/*
 * Converts variant values to XML Schema text and copies stored XML documents into an output
 * stream. Scalar conversion picks a rule by kind, gives numbers, booleans and dates a default when
 * the value is absent, and reports unusable input as a message instead of throwing. Byte arrays
 * and character checks have their own functions, which the scalar path does not call. A referenced
 * document is parsed into a libxml2 tree and replayed node by node through the caller's writer,
 * with namespace declarations added where the new surroundings would change an element's meaning.
 */
#include "services/registry/xml_values.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <limits>
#include <vector>

namespace korva::services {

namespace {

// Total digits of an xs:decimal that the schema validators (libxml2 among them) and the peers'
// decimal types read without loss.
constexpr qsizetype kDecimalDigits = 24;

// Pads to at least four hex digits, so a tab gives U+0009.
QString codePoint(uint c)
{
    return QStringLiteral("U+%1").arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

// Both bounds are inclusive. On success just *out is written, on failure just *problem.
bool integerIn(const QVariant &v, qlonglong lo, qlonglong hi, QString *out, QString *problem)
{
    if (!v.isValid() || v.isNull()) {
        *out = QStringLiteral("0");
        return true;
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        *problem = QStringLiteral("\"%1\" is not a whole number").arg(v.toString());
        return false;
    }
    // The comparison is made in 64 bits before any narrowing, so 70000 for a 16-bit value is
    // reported as outside -32768..32767 and does not wrap.
    if (n < lo || n > hi) {
        *problem = QStringLiteral("%1 is outside %2..%3").arg(n).arg(lo).arg(hi);
        return false;
    }
    *out = QString::number(n);
    return true;
}

const xmlChar *X(const QByteArray &b) { return reinterpret_cast<const xmlChar *>(b.constData()); }

// An element in a default namespace has a namespace without a prefix and gets its bare name. Its
// namespace must then be settled by an xmlns attribute.
QByteArray qualified(const xmlNs *ns, const xmlChar *name)
{
    QByteArray q;
    if (ns && ns->prefix)
        q = QByteArray(reinterpret_cast<const char *>(ns->prefix)) + ':';
    return q + reinterpret_cast<const char *>(name);
}

}  // namespace

// Returns a description of the first character XML 1.0 does not allow, or an empty string if there
// is none.
QString forbiddenXmlCharacter(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *d = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i].unicode();
        // Covers most ordinary text with one test; the surrogates start at 0xD800.
        if (c >= 0x20 && c < 0xD800)
            continue;
        // Tab, line feed and carriage return are the permitted control characters. The upper range
        // stops before U+FFFE and U+FFFF, which XML excludes.
        if (c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD))
            continue;
        // A proper pair stands for a character above U+FFFF, which is allowed, so both units are
        // skipped. The bounds test comes before the read of the next unit.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return QStringLiteral("a lone surrogate %1").arg(codePoint(c));
        return codePoint(c);
    }
    return QString();
}

bool scalarLexical(Kind kind, const QVariant &s, QString *out, QString *problem)
{
    const bool absent = !s.isValid() || s.isNull();
    switch (kind) {
    case Kind::Int:
        return integerIn(s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), out, problem);
    case Kind::Short:
        return integerIn(s, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), out, problem);
    case Kind::Byte:
        // The range fits xs:unsignedByte, the schema type that xsdName() gives for this kind.
        return integerIn(s, 0, 255, out, problem);
    case Kind::Long:
        return integerIn(s, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), out, problem);
    // An absent value needs no test of its own here, since toBool() gives false for it.
    case Kind::Boolean:
        *out = s.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return true;
    case Kind::Double: {
        if (absent) {
            *out = QStringLiteral("0");
            return true;
        }
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok) {
            *problem = QStringLiteral("\"%1\" is not a number").arg(s.toString());
            return false;
        }
        // XML Schema spells these values NaN, INF and -INF, unlike the text QString::number()
        // would give.
        if (std::isnan(d))
            *out = QStringLiteral("NaN");
        else if (std::isinf(d))
            *out = d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
        else
            *out = QString::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case Kind::Decimal: {
        if (absent) {
            *out = QStringLiteral("0");
            return true;
        }
        QString t;
        if (s.typeId() == QMetaType::Double || s.typeId() == QMetaType::Float) {
            const double d = s.toDouble();
            if (!std::isfinite(d)) {
                *problem = QStringLiteral("%1 is not a decimal number").arg(d);
                return false;
            }
            // xs:decimal has no exponent, so the number is written out in full. The double 1e25
            // becomes 26 digits and fails the limit below.
            t = QString::number(d, 'f', QLocale::FloatingPointShortest);
        } else {
            // Accepts "5.", ".5" and "+1", but not "1e5" or an empty string. The expression is
            // compiled once and kept.
            static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
            t = s.toString();
            if (!decimal.match(t).hasMatch()) {
                *problem = QStringLiteral("\"%1\" is not a decimal number").arg(t);
                return false;
            }
        }
        // Digits of the integer part (without leading zeros) and of the fraction.
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        QString whole = t.left(point < 0 ? t.size() : point);
        if (whole.startsWith(QLatin1Char('+')) || whole.startsWith(QLatin1Char('-')))
            whole.remove(0, 1);
        while (whole.startsWith(QLatin1Char('0')))
            whole.remove(0, 1);
        // For "-007.50" the integer part shrinks to "7" and the fraction has two digits, which
        // makes 3. Trailing zeros count, and the sign and the point do not.
        const qsizetype digits = whole.size() + (point < 0 ? 0 : t.size() - point - 1);
        if (digits > kDecimalDigits) {
            *problem = QStringLiteral("\"%1\" has %2 digits; a decimal carries at most %3")
                           .arg(t.size() > 60 ? t.left(60) + QStringLiteral("...") : t).arg(digits).arg(kDecimalDigits);
            return false;
        }
        *out = t;
        return true;
    }
    case Kind::DateTime: {
        if (absent) {
            *out = QStringLiteral("0001-01-01T00:00:00");
            return true;
        }
        if (s.typeId() == QMetaType::QDateTime || s.typeId() == QMetaType::QDate) {
            // For a plain date the UTC start of day serves just the validity and year checks. The
            // text is built from the date itself, so no zone suffix appears.
            const QDateTime dt = s.typeId() == QMetaType::QDate ? s.toDate().startOfDay(Qt::UTC) : s.toDateTime();
            if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) {
                *problem = QStringLiteral("the date is invalid or outside the years 1 to 9999");
                return false;
            }
            *out = s.typeId() == QMetaType::QDate ? s.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00")
                                                  : dt.toString(Qt::ISODateWithMs);
            return true;
        }
        static const QRegularExpression dateTime(QStringLiteral(
            "^-?[0-9]{4,}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"
            "(\\.[0-9]+)?(Z|[+-]((0[0-9]|1[0-3]):[0-5][0-9]|14:00))?$"));
        const QString t = s.toString();
        const auto m = dateTime.match(t);
        // The pattern allows day 31 in any month, so the calendar decides: "2023-02-30T00:00:00"
        // matches but is refused. The fixed offsets fit four-digit years alone, so negative or
        // longer years skip this check.
        const bool calendarDay = m.hasMatch()
                                 && (t.startsWith(QLatin1Char('-')) || t.indexOf(QLatin1Char('-'), 1) != 4
                                     || QDate::isValid(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt()));
        if (!calendarDay) {
            *problem = QStringLiteral("\"%1\" is not a date and time (YYYY-MM-DDThh:mm:ss)").arg(t);
            return false;
        }
        *out = t;
        return true;
    }
    // The remaining kinds pass through as text and cannot fail. An absent value becomes an empty
    // string.
    default:
        *out = s.toString();
        return true;
    }
}

bool byteStream(const QVariant &scalar, const QVariantList &items, QByteArray *out, QString *problem)
{
    // A byte array is taken whole and the item list is then ignored.
    if (scalar.typeId() == QMetaType::QByteArray) {
        *out = scalar.toByteArray();
        return true;
    }
    out->clear();
    out->reserve(items.size());
    for (const QVariant &v : items) {
        bool ok = false;
        const int b = v.toInt(&ok);
        // On failure *out keeps the bytes that came before the bad item, so it must not be used.
        // An empty list succeeds with an empty result.
        if (!ok || b < 0 || b > 255) {
            *problem = QStringLiteral("\"%1\" is not a byte").arg(v.toString());
            return false;
        }
        out->append(char(b));
    }
    return true;
}

// Parse errors and a DTD are detected before anything is written. A failure during the walk leaves
// elements open in the writer, so after false the caller cannot go on with that output.
bool writeReferencedDocument(xmlTextWriterPtr w, const QByteArray &document, const QString &defaultNs, QString *problem)
{
    // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: entities stay unexpanded, nothing
    // is fetched, and libxml2's depth and size limits hold.
    xmlDocPtr doc = xmlReadMemory(document.constData(), int(document.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
        const xmlError *e = xmlGetLastError();
        *problem = QStringLiteral("the document does not parse")
                   + (e && e->message ? QStringLiteral(" (") + QString::fromUtf8(e->message).trimmed() + QLatin1Char(')')
                                      : QString());
        // Reached with a null document too, which xmlFreeDoc() accepts.
        xmlFreeDoc(doc);
        return false;
    }
    if (doc->intSubset || doc->extSubset) {
        *problem = QStringLiteral("the document carries a DTD; documents with a DTD or entities are not written");
        xmlFreeDoc(doc);
        return false;
    }
    // Walk the tree by its links: no recursion, whatever the depth.
    std::vector<QByteArray> defaults{defaultNs.toUtf8()};
    // The walk starts at the root element, so the XML declaration and any comments around the root
    // are not copied. The stack holds the caller's default namespace plus one entry for each open
    // element that has children.
    const xmlNode *root = xmlDocGetRootElement(doc);
    const xmlNode *n = root;
    bool ok = true;
    while (n && ok) {
        bool descend = false;
        switch (n->type) {
        case XML_ELEMENT_NODE: {
            xmlTextWriterStartElement(w, X(qualified(n->ns, n->name)));
            QByteArray inScope = defaults.back();
            bool declaredDefault = false;
            for (const xmlNs *d = n->nsDef; d; d = d->next) {
                const QByteArray href(d->href ? reinterpret_cast<const char *>(d->href) : "");
                if (d->prefix) {
                    xmlTextWriterWriteAttribute(w, X("xmlns:" + QByteArray(reinterpret_cast<const char *>(d->prefix))), X(href));
                } else {
                    xmlTextWriterWriteAttribute(w, X(QByteArray("xmlns")), X(href));
                    inScope = href;
                    declaredDefault = true;
                }
            }
            // An unprefixed element takes whatever default namespace surrounds it. If the caller's
            // default is urn:a and the root has no namespace, xmlns="" is written to keep it out
            // of urn:a. Children then inherit the empty default and need no further declaration.
            // An element that declared its own default is skipped, as a second xmlns attribute
            // would be malformed.
            if (!n->ns || !n->ns->prefix) {
                const QByteArray own(n->ns && n->ns->href ? reinterpret_cast<const char *>(n->ns->href) : "");
                if (!declaredDefault && own != inScope) {
                    xmlTextWriterWriteAttribute(w, X(QByteArray("xmlns")), X(own));
                    inScope = own;
                }
            }
            for (const xmlAttr *a = n->properties; a; a = a->next) {
                // Returns an allocated copy of the value, which has to be freed here. The writer
                // escapes the text again on output.
                xmlChar *value = xmlNodeGetContent(reinterpret_cast<const xmlNode *>(a));
                xmlTextWriterWriteAttribute(w, X(qualified(a->ns, a->name)), value ? value : X(QByteArray("")));
                xmlFree(value);
            }
            // A childless element is closed at once and pushes nothing, so each later pop in the
            // climb matches one element closed there.
            if (n->children) {
                defaults.push_back(inScope);
                descend = true;
            } else {
                xmlTextWriterEndElement(w);
            }
            break;
        }
        case XML_TEXT_NODE:
            xmlTextWriterWriteString(w, n->content);
            break;
        case XML_CDATA_SECTION_NODE:
            xmlTextWriterWriteCDATA(w, n->content);
            break;
        case XML_COMMENT_NODE:
            xmlTextWriterWriteComment(w, n->content);
            break;
        case XML_PI_NODE:
            xmlTextWriterWritePI(w, n->name, n->content);
            break;
        case XML_ENTITY_REF_NODE:
            *problem = QStringLiteral("the document refers to the entity &%1;").arg(QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
            ok = false;
            break;
        default:
            break;
        }
        if (!ok)
            break;
        if (descend) {
            n = n->children;
            continue;
        }
        // Next sibling, or climb, closing every element on the way, until one has a sibling.
        while (n != root && !n->next) {
            // In <r><a><b/></a></r>, b is already closed when the climb starts. It moves to a,
            // closes it and pops, then does the same for r and stops, leaving just the caller's
            // entry on the stack.
            n = n->parent;
            xmlTextWriterEndElement(w);
            defaults.pop_back();
        }
        // Stops before the siblings of the root, and also ends the walk for a root without
        // children.
        if (n == root)
            break;
        n = n->next;
    }
    xmlFreeDoc(doc);
    return ok;
}

}  // namespace korva::services
