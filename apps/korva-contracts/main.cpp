// korva-contracts: shows the registered service contracts and boleto field maps, and writes a
// WSDL 1.1 document for one interface.
//
//   korva-contracts --interfaces
//   korva-contracts --interface NAME       (NAME or UNIT.NAME)
//   korva-contracts --type NAME            (class, array, enumeration or simple type; internal or XML name)
//   korva-contracts --boleto
//   korva-contracts --wsdl NAME FILE
//   korva-contracts --validate NAME FILE   (a SOAP request checked against the interface's WSDL schema)
//
// Settings that fail their checks (namespaces, service addresses) are reported and end the run
// with exit code 1 before anything is shown or written.

#include "common/program.h"
#include "db/atomic_file.h"
#include "integration/boleto/boleto_maps.h"
#include "services/catalogue/loader.h"
#include "services/registry/message_validator.h"
#include "services/registry/wsdl_writer.h"

#include "common/bounded_read.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

using namespace korva::services;

namespace {

// Both streams buffer their text and are shared by every command. main() flushes them at its end,
// so a command returns its code instead of calling exit(). The buffers are separate, so the order
// between stdout and stderr text is not kept.
QTextStream out(stdout);
QTextStream err(stderr);

const char *kUsage =
    "usage: korva-contracts --interfaces | --interface NAME | --type NAME | --boleto | --wsdl NAME FILE"
    " | --validate NAME FILE\n";

// Printed straight after kUsage, hence the leading blank line. The exit codes listed here are the
// ones the commands below return, so the two must change together.
const char *kHelp =
    "\n"
    "  --interfaces            lists the registered service interfaces\n"
    "  --interface NAME        shows one interface (NAME or UNIT.NAME): operations, parameters, attributes\n"
    "  --type NAME             shows a class, array, enumeration or simple type (internal or XML name)\n"
    "  --boleto                shows the boleto field maps\n"
    "  --wsdl NAME FILE        writes the interface's WSDL 1.1 document to FILE (moved into place when\n"
    "                          complete; a device or a write-protected file is refused)\n"
    "  --validate NAME FILE    checks a SOAP request against the interface's WSDL schema\n"
    "  --help                  this help\n"
    "\n"
    "Exit status: 0 done; 1 not found, not valid or settings that fail their checks; 2 bad options;\n"
    "3 the file could not be written.\n";

int usage()
{
    err << kUsage;
    return 2;
}

// An ordinary input parameter gets no prefix. A nillable Out parameter "total" of type T gives
// "out total: T (nillable)".
QString paramText(const Param &p)
{
    QString mode;
    if (p.mode == Param::Mode::Out) mode = QStringLiteral("out ");
    else if (p.mode == Param::Mode::InOut) mode = QStringLiteral("in-out ");
    return mode + p.name + QStringLiteral(": ") + p.type.name() + (p.nillable ? QStringLiteral(" (nillable)") : QString());
}

// Numbers the entries from 1 in the registry's own order; the numbers are only for reading, as no
// option accepts them.
int listInterfaces()
{
    int i = 0;
    for (const InterfaceEntry *e : InvRegistry().entries())
        out << ++i << ". " << e->type->name << " (" << e->type->unit << ") " << e->type->guid << ' '
            << (e->isDocument() ? "document" : "rpc") << ", " << e->type->operations.size() << " operations\n";
    return 0;
}

// One name can be declared by several units, so every match is printed in full, each followed by a
// blank line. No match gives 1.
int showInterface(const QString &name)
{
    const auto found = InvRegistry().findByName(name);
    if (found.empty()) {
        err << "korva-contracts: interface \"" << name << "\" not found\n";
        return 1;
    }
    for (const InterfaceEntry *e : found) {
        out << "Interface: " << e->type->name << '\n'
            << "Unit: " << e->type->unit << '\n'
            << "GUID: " << e->type->guid << '\n'
            << "Namespace: " << e->ns << '\n'
            << "Encoding: " << (e->encoding.isEmpty() ? QStringLiteral("(empty)") : e->encoding) << '\n'
            << "SOAP action: " << (e->soapAction.isEmpty() ? QStringLiteral("(empty)") : e->soapAction) << '\n'
            << "Style: " << (e->isDocument() ? "document" : "rpc") << '\n'
            << "Operations: " << e->type->operations.size() << '\n';
        // An operation reads like a declaration, for instance "Name(a: T; out b: U): R". Without a
        // result, the colon and type are left out.
        for (const Operation &op : e->type->operations) {
            QStringList params;
            for (const Param &p : op.params)
                params << paramText(p);
            out << "  " << op.name << '(' << params.join(QStringLiteral("; ")) << ')'
                << (op.result ? QStringLiteral(": ") + op.result->name() : QString()) << '\n';
            // A null entry means that nothing is registered for this operation, and the line is
            // left out.
            if (const MethodEntry *m = e->method(op.name))
                out << "    method: " << m->attribute << " flags " << m->flags << '\n';
            for (const ParamEntry *p : e->paramsOf(op.name))
                out << "    param " << p->param << ": " << (p->attribute.isEmpty() ? QStringLiteral("(no attribute)") : p->attribute)
                    << " flags " << p->flags << '\n';
        }
        out << '\n';
    }
    return 0;
}

// There is no default case, so a compiler that warns about unhandled enumerators will point here
// when a category is added. The final return covers a value outside the enumeration.
QString categoryName(TypeInfo::Category c)
{
    switch (c) {
    case TypeInfo::Category::Class: return QStringLiteral("class");
    case TypeInfo::Category::Array: return QStringLiteral("array");
    case TypeInfo::Category::Enum: return QStringLiteral("enumeration");
    case TypeInfo::Category::Simple: return QStringLiteral("simple type");
    }
    return QString();
}

// Shows every registered type that matches, since a name may be found more than once. The lines
// after the first depend on the category, and a simple type has none.
int showType(const QString &name)
{
    const auto found = RemClassRegistry().findByName(name);
    if (found.empty()) {
        err << "korva-contracts: type \"" << name << "\" not found\n";
        return 1;
    }
    for (const XSEntry *x : found) {
        const TypeInfo *t = x->type;
        out << x->internalName << " (" << t->unit << "): " << categoryName(t->category) << ", XML name " << x->xmlName()
            << ", namespace " << x->ns << ", external name "
            << (x->externalName.isEmpty() ? QStringLiteral("(empty)") : x->externalName) << '\n';
        if (t->category == TypeInfo::Category::Class) {
            // The static casts in this function are unchecked: they rely on category always
            // agreeing with the real type of the object.
            const auto *c = static_cast<const ClassType *>(t);
            if (c->base)
                out << "  derives from " << c->base->name << (c->elementClass ? " (element class)" : "") << '\n';
            // For an element class only the base is shown. Other classes list just the properties
            // they declare themselves; inherited ones are found by asking for the base type.
            if (!c->elementClass) {
                for (const auto &p : c->ownProperties)
                    out << "  " << p.name << ": " << p.type.name() << ", flags " << p.flags
                        << (p.hasSpecified ? ", specified flag" : "") << '\n';
                for (const PropNameEntry *pe : RemClassRegistry().propertyEntries(c))
                    out << "  property name " << pe->property << ": " << pe->attribute << '\n';
            }
        } else if (t->category == TypeInfo::Category::Array) {
            out << "  item: " << static_cast<const ArrayType *>(t)->item.name() << '\n';
        } else if (t->category == TypeInfo::Category::Enum) {
            out << "  members: " << static_cast<const EnumType *>(t)->members.join(QStringLiteral(", ")) << '\n';
        }
    }
    return 0;
}

// A map that is not available counts as 0 entries, and the loop condition tests the pointer again
// before each use, so its heading is still printed.
int showBoleto()
{
    using namespace korva::boleto;
    for (const NamedMap &m : boletoMaps()) {
        const FieldMap *map = m.map();
        out << m.name << " map: " << (map ? map->Count() : 0) << " entries\n";
        for (int i = 0; map && i < map->Count(); ++i) {
            const TDeDadosParaJSON *o = map->Objects(i);
            out << "  \"" << map->Strings(i) << "\" -> column \"" << o->NomeColunaDataSet() << "\", API field \""
                << o->NomeColunaAPI() << "\", " << tipoCampoName(o->TipoDoCampoJSON()) << '\n';
        }
    }
    return 0;
}

// Writes one document even when several units declare the name: the first match is taken and the
// others are mentioned at the end. Returns 1 when the name is unknown and 3 when the file cannot
// be written.
int writeWsdlFile(const QString &name, const QString &file)
{
    const auto found = InvRegistry().findByName(name);
    if (found.empty()) {
        err << "korva-contracts: interface \"" << name << "\" not found\n";
        return 1;
    }
    // The whole document is built in memory before the target is opened, so a failure while
    // generating it leaves the file as it was.
    const QByteArray wsdl = writeWsdl(*found.front());
    // Written beside the target and moved into place when complete, every write checked.
    db::AtomicFile target(file);
    if (!target.open()) {
        err << "korva-contracts: cannot write \"" << file << "\": " << target.errorString() << '\n';
        return 3;
    }
    QFile f(target.tempPath());
    // Cleared so that a value left by an earlier call is not reported as the reason for this
    // failure.
    errno = 0;
    // Stops at the first step that fails. The byte count is compared because a short write is a
    // failure too, and the flush brings out errors that buffering would hide until later.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(wsdl) == wsdl.size() && f.flush();
    // Saved before close(), which may change errno.
    const int e = errno;
    f.close();
    // Closing can fail as well, so the file's error state is checked once more before the
    // temporary file may replace the target.
    ok = ok && f.error() == QFileDevice::NoError;
    // When the write failed, commit() is never called and the old target stays. The reason comes
    // from the step that failed and is read before discard() clears up.
    if (!ok || !target.commit()) {
        const QString why = !ok ? db::writeFailureReason(e, &f, QFileInfo(file).absolutePath()) : target.errorString();
        target.discard();
        err << "korva-contracts: cannot write \"" << file << "\": " << why << '\n';
        return 3;
    }
    // Several matches are not an error: the file is already in place and the result is still 0.
    // The notice tells the user which unit was taken and how to name another.
    if (found.size() > 1)
        err << "korva-contracts: " << found.size() << " units declare " << name << "; wrote the one of "
            << found.front()->type->unit << " (name UNIT." << name << " to choose)\n";
    return 0;
}

// A SOAP request larger than this is refused before it is read.
constexpr qint64 kMaxRequest = 64 * 1024 * 1024;

// Checks against the first interface found, so UNIT.NAME is the way to pick one when units share a
// name. An unreadable request and an invalid one both give 1.
int validateFile(const QString &name, const QString &file)
{
    const auto found = InvRegistry().findByName(name);
    if (found.empty()) {
        err << "korva-contracts: interface \"" << name << "\" not found\n";
        return 1;
    }
    korva::ReadFailure failure;
    // The limit is 64 MiB, or 67,108,864 bytes. The same constant goes to the failure text, so the
    // message follows when the limit changes.
    const std::optional<QByteArray> request = korva::readBounded(file, kMaxRequest, failure);
    if (!request) {
        err << "korva-contracts: " << korva::readFailureText(file, failure, true, kMaxRequest) << '\n';
        return 1;
    }
    const MessageValidator validator(*found.front());
    // An empty list is the only sign of a valid request; otherwise each entry is printed on a line
    // of its own.
    const QStringList errors = validator.validateRequest(*request);
    if (!errors.isEmpty()) {
        err << file << ": not valid for " << found.front()->type->qualifiedName() << ":\n  " << errors.join(QStringLiteral("\n  ")) << '\n';
        return 1;
    }
    out << file << ": valid for " << found.front()->type->qualifiedName() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const QStringList args = korva::programArguments(argc, argv);
    // Set before any command runs, because the reasons for file failures are put into this
    // program's English messages.
    db::useEnglishFileMessages(true);
    db::installTempFileCleanup();
    // Every branch sets rc instead of returning, so that all of them pass through the flushes
    // below.
    int rc;
    // Help comes before the load check so that it works even when the contracts are broken. Each
    // option is matched with its exact argument count: "--interface" without a name falls through
    // to usage() and 2.
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        out << kUsage << kHelp;
        rc = 0;
    } else if (!loadErrors().isEmpty()) {
        // This check stands before the other options, so with contracts that failed to load even a
        // misspelled option gives 1, not 2.
        err << "korva-contracts: the contracts did not load:\n  " << loadErrors().join(QStringLiteral("\n  ")) << '\n';
        rc = 1;
    } else if (args.size() == 1 && args[0] == QLatin1String("--interfaces"))
        rc = listInterfaces();
    else if (args.size() == 2 && args[0] == QLatin1String("--interface"))
        rc = showInterface(args[1]);
    else if (args.size() == 2 && args[0] == QLatin1String("--type"))
        rc = showType(args[1]);
    else if (args.size() == 1 && args[0] == QLatin1String("--boleto"))
        rc = showBoleto();
    else if (args.size() == 3 && args[0] == QLatin1String("--wsdl"))
        rc = writeWsdlFile(args[1], args[2]);
    else if (args.size() == 3 && args[0] == QLatin1String("--validate"))
        rc = validateFile(args[1], args[2]);
    else
        rc = usage();
    out.flush();
    err.flush();
    return rc;
}
