// The catalogue reader's checks, the build-time check of the catalogue files, and the namespace
// settings.

#include "services/catalogue/loader.h"
#include "services/registry/catalogue.h"

#include <gtest/gtest.h>

#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace korva::services;

namespace {

// Pastes both arguments unescaped into a unit document named U, so a test can inject any JSON,
// valid or not. Interfaces default to an empty array, which lets the type cases leave them out.
QByteArray unitWith(const QByteArray &types, const QByteArray &interfaces = "[]")
{
    return "{\"unit\": \"U\", \"interfaces\": " + interfaces + ", \"types\": " + types + "}";
}

// OPS and EXTRA are plain-text placeholders. EXTRA sits right after the operations array, so text
// put there must start with its own comma, as in ", \"methodInfo\": ...".
const QByteArray kIntf =
    "[{\"name\": \"I\", \"guid\": \"{00000000-0000-0000-0000-000000000001}\", \"namespace\": \"{service}\","
    " \"encoding\": \"utf-8\", \"soapAction\": \"\", \"style\": \"document\", \"operations\": [OPS]EXTRA}]";

// Works on a copy because replace() edits in place and the template is shared. OPS is filled
// first, so the word EXTRA inside an operation text would be replaced as well.
QByteArray intf(const QByteArray &ops, const QByteArray &extra = "")
{
    QByteArray s = kIntf;
    return s.replace("OPS", ops).replace("EXTRA", extra);
}

// The path is joined at compile time, so KORVA_BINARY_DIR has to be a string literal supplied by
// the build.
QString generator() { return QStringLiteral(KORVA_BINARY_DIR "/bin/korva-catalogue-gen"); }

}  // namespace

TEST(Catalogue, RejectsBadFilesWithAMessageThatNamesThePlace)
{
    struct Case {
        QByteArray json;
        const char *message;
    } cases[] = {
        {"{\"unit\": \"U\",\n \"types\": [", "line 2"},
        {"[]", "does not hold an object"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": [[\"p\", \"NoSuch\", 1]]}]"), "unknown type \"NoSuch\""},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": []}, {\"enum\": \"A\", \"ns\": \"urn:a\", \"members\": [\"x\"]}]"), "declared twice"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": [[\"p\", \"int\", 64]]}]"), "unknown flag bits"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": [[\"p\", \"int\", 1], [\"p\", \"string\", 5]]}]"), "property \"p\" declared twice"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"{nope}/x\", \"props\": []}]"), "unknown namespace variable {nope}"},
        {unitWith("[{\"element\": \"E\", \"of\": \"S\"}, {\"simple\": \"S\", \"ns\": \"urn:a\", \"base\": \"string\"}]"), "\"of\" must name a class"},
        {unitWith("[{\"enum\": \"E\", \"ns\": \"urn:a\", \"members\": []}]"), "needs members"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"base\": \"B\", \"props\": []}, {\"class\": \"B\", \"ns\": \"urn:a\", \"base\": \"A\", \"props\": []}]"), "derives from itself"},
        {unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": [[\"p\", \"int\", 1, {\"item\": \"x\"}]]}]"), "only array properties"},
        {unitWith("[{\"array\": \"R\", \"ns\": \"urn:a\", \"item\": \"R\"}]"), "array items must be"},
        {unitWith("[{\"widget\": \"W\"}]"), "expected one of class, element, array, enum, simple"},
        {unitWith("[]", intf("{\"name\": \"op\", \"params\": [[\"a\", \"int\", \"sideways\"]], \"result\": null}")), "unknown modifier"},
        {unitWith("[]", intf("{\"name\": \"op\", \"params\": [], \"result\": \"Missing\"}")), "unknown type \"Missing\""},
        {unitWith("[]", intf("", ", \"methodInfo\": \"explicit\", \"entries\": [[\"method\", \"nope\", \"\", 1]]")), "unknown operation \"nope\""},
        {unitWith("[]", intf("", ", \"methodInfo\": \"sometimes\"")), "methodInfo must be rules or explicit"},
        {unitWith("[]", QByteArray(kIntf).replace("OPS", "").replace("EXTRA", "").replace("0001}", "01}")), "malformed GUID"},
        {unitWith("[]", QByteArray(kIntf).replace("OPS", "").replace("EXTRA", "").replace("document", "chatty")), "style must be document or rpc"},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        QString error;
        // A rejected file must give both a null result and a message. The checks do not stop the
        // test, so one failing case still lets the others run.
        EXPECT_EQ(parseUnit(c.json, NamespaceSettings::defaults(), &error), nullptr) << c.message;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << qPrintable(error) << " / expected: " << c.message;
    }
}

// Runs the generator three times: a good file with a broken one, a file whose name and unit
// differ, then the good file alone. The successful run has to come last, because the first run
// checks that no output file exists.
TEST(Catalogue, BuildStepFailsOnABrokenFileAndEmbedsGoodOnes)
{
    ASSERT_TRUE(QFile::exists(generator()));
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("U.json"));
    const QString bad = dir.filePath(QStringLiteral("Broken.json"));
    const QString other = dir.filePath(QStringLiteral("Other.json"));
    QFile g(good), b(bad), o(other);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly) && o.open(QIODevice::WriteOnly));
    g.write(unitWith("[{\"class\": \"A\", \"ns\": \"urn:a\", \"props\": [[\"p\", \"string\", 5]]}]"));
    // Ends right after the "class" key, so this is a JSON syntax error rather than a catalogue
    // rule being broken.
    b.write("{\"unit\": \"Broken\", \"types\": [{\"class\": ");
    o.write(unitWith("[]"));  // declares unit U under another file name
    // Closing flushes the buffered writes; the generator is a separate process and would otherwise
    // read short or empty files.
    g.close();
    b.close();
    o.close();
    const QString output = dir.filePath(QStringLiteral("out.cpp"));

    QProcess p;
    // The output path comes first, followed by the input files.
    p.start(generator(), {output, good, bad});
    // Waits up to 30 seconds. A generator that cannot start or hangs gives false here, and the
    // exit code would then mean nothing.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    const QString stderrText = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(stderrText.contains(QStringLiteral("Broken.json: error:"))) << qPrintable(stderrText);
    // The good file was listed before the broken one, so this also rules out partial output from
    // inputs read before the error.
    EXPECT_FALSE(QFile::exists(output));

    p.start(generator(), {output, other});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_NE(p.exitCode(), 0);
    // Other.json holds unit U, and the generator demands that the two names agree.
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QStringLiteral("declares unit U")));

    p.start(generator(), {output, good});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QFile out(output);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray cpp = out.readAll();
    // Compares the generated source text literally, so a change of spacing or naming in the
    // generator has to be repeated here.
    EXPECT_TRUE(cpp.contains("{\"U.json\", unit0, sizeof(unit0) - 1}"));
    EXPECT_TRUE(cpp.contains("kUnitCount = 1;"));
}

// Parses the files from the source tree, as listed in units.txt with one path per line relative to
// src/services.
TEST(Catalogue, SourceFilesAllParseAndMatchTheirUnitNames)
{
    QFile list(QStringLiteral(KORVA_SOURCE_DIR "/src/services/catalogue/units.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int n = 0;
    for (const QByteArray &line : list.readAll().split('\n')) {
        // A newline at the end of the list yields one empty piece after the split, which must not
        // be opened as a file.
        if (line.trimmed().isEmpty())
            continue;
        QFile f(QStringLiteral(KORVA_SOURCE_DIR "/src/services/") + QString::fromUtf8(line.trimmed()));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << line.constData();
        QString error;
        const auto unit = parseUnit(f.readAll(), NamespaceSettings::defaults(), &error);
        ASSERT_TRUE(unit) << line.constData() << ": " << qPrintable(error);
        // completeBaseName() drops the folder and the last suffix, so a file U.json must declare
        // unit U. The generator enforces the same rule.
        EXPECT_EQ(unit->unit, QFileInfo(f.fileName()).completeBaseName());
        ++n;
    }
    // Without a fixed count an empty list would pass, since the loop would check nothing. Adding
    // or removing a unit in units.txt means changing this number.
    EXPECT_EQ(n, 14);
}

TEST(NamespaceSettings, ExpandsShortFormsAndVariables)
{
    const NamespaceSettings s = NamespaceSettings::defaults();
    // Expected values are built from the settings' own fields, so the cases test the expansion and
    // not particular hosts. {service} is followed directly by ICargas because that value ends in a
    // slash, while {ravex} needs one in the text. The %operationName% mark must come through
    // untouched, and empty text is accepted and stays empty.
    struct Case {
        const char *text;
        QString expected;
    } cases[] = {
        {"dc:SGT.WebService", s.dataContractBase + QStringLiteral("/2004/07/SGT.WebService")},
        {"arrays", s.serializationBase + QStringLiteral("/2003/10/Serialization/Arrays")},
        {"message", s.serializationBase + QStringLiteral("/Message")},
        {"{service}ICargas/%operationName%", s.service + QStringLiteral("ICargas/%operationName%")},
        {"{ravex}/%operationName%", s.ravex + QStringLiteral("/%operationName%")},
        {"urn:ATMWebSvr#%operationName%", QStringLiteral("urn:ATMWebSvr#%operationName%")},
        {"", QString()},
    };
    for (const Case &c : cases) {
        QString out, error;
        EXPECT_TRUE(s.expand(QLatin1String(c.text), &out, &error)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
    QString out, error;
    // A brace that is never closed makes expand() fail with a message; it is not kept as literal
    // text.
    EXPECT_FALSE(s.expand(QStringLiteral("{service"), &out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("unterminated")));
    // The defaults keep the shapes the contracts need.
    EXPECT_TRUE(s.service.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(s.ravex.endsWith(QStringLiteral("/sivirafull/Service.asmx")));
    EXPECT_TRUE(s.safeTrace.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(s.pamCard.mid(QStringLiteral("http://").size()).contains(QLatin1Char('/')));
}

// Checks the precedence: environment over file, file over defaults. The service value is set in
// both places and the environment wins; the ravex value is set in the file alone and comes from
// there.
TEST(NamespaceSettings, OverriddenByFileAndEnvironment)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("contracts.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[namespaces]\nservice=http://svc.file.test/\nravex=http://ravex.file.test/sivirafull/Service.asmx\n");
    f.close();
    // Set after the last ASSERT in this test, so an early return cannot leave the variables behind
    // for other tests.
    qputenv("KORVA_CONTRACTS_CONFIG", ini.toLocal8Bit());
    qputenv("KORVA_NS_SERVICE", "http://svc.env.test/");
    // The variables must be in place before this release and reload, because the namespaces
    // checked below are those of the newly loaded entries.
    releaseCatalogue();
    loadCatalogue();
    const InterfaceEntry *cargas = InvRegistry().findByName(QStringLiteral("ICargas")).front();
    EXPECT_EQ(cargas->ns, QStringLiteral("http://svc.env.test/"));
    // Shows that the override also reaches values built from {service}, not just the namespace
    // itself.
    EXPECT_EQ(cargas->soapAction, QStringLiteral("http://svc.env.test/ICargas/%operationName%"));
    EXPECT_EQ(InvRegistry().findByName(QStringLiteral("SiviraFullWebServiceSoap")).front()->ns,
              QStringLiteral("http://ravex.file.test/sivirafull/Service.asmx"));
    // The count also shows that reloading does not register the interfaces a second time.
    EXPECT_EQ(InvRegistry().size(), 16);
    // Environment variables belong to the whole process, so they are removed before the last
    // reload; otherwise it would pick up the test hosts again.
    qunsetenv("KORVA_CONTRACTS_CONFIG");
    qunsetenv("KORVA_NS_SERVICE");
    releaseCatalogue();
    EXPECT_EQ(InvRegistry().size(), 0);
    EXPECT_EQ(RemClassRegistry().size(), 0);
    // Puts the default catalogue back for tests that run later in the same process.
    loadCatalogue();
    EXPECT_EQ(InvRegistry().findByName(QStringLiteral("ICargas")).front()->ns, NamespaceSettings::defaults().service);
}
