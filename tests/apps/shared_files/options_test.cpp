// Options: a list option given twice means both lists; any other option with a value given twice
// is refused naming it (exit 2); an empty text is named, never taken or turned into "nothing to
// print".
#include "shared_files_fixture.h"

#include "common/options.h"

#include <QRegularExpression>

using namespace shared;

// Checks the parser in process, without starting a program. Each case flattens the parsed uses
// into one string, so a single comparison covers names, values, their order and how many uses were
// kept.
TEST(RepeatedOptions, ListsJoinRepeatableOnesStayAndOthersAreRefusedNamingThem)
{
    const QList<QCommandLineOption> options = {
        QCommandLineOption(QStringLiteral("lotes"), QString(), QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("plugin"), QString(), QStringLiteral("P")),
        QCommandLineOption(QStringLiteral("csv"), QString(), QStringLiteral("ARQ")),
        QCommandLineOption(QStringLiteral("print")),
    };
    // Only names listed here may repeat: `lists` merges the values into one use, `repeatable`
    // keeps a use per occurrence. `csv` is in neither, so its second value must be refused;
    // `print` takes no value and needs no rule.
    const korva::RepeatRules rules{.lists = {QStringLiteral("lotes")}, .repeatable = {QStringLiteral("plugin")}};
    struct Case {
        QStringList args;
        QString uses;      // name=value, in order
        QString failure;   // optionFailureText
    };
    // A merged list is one use: 3021 followed by 3031,3040 gives 3021,3031,3040. The comma in
    // `a,b.so` must survive, because `plugin` is not a list. A refused repeat keeps the first
    // value and still reports the other options, as `lotes=1` shows; repeating the identical value
    // is refused as well.
    const Case cases[] = {
        {{"--lotes", "3021", "--lotes=3031,3040"}, "lotes=3021,3031,3040", ""},
        {{"--plugin", "a,b.so", "--plugin", "c.so"}, "plugin=a,b.so plugin=c.so", ""},
        {{"--print", "--print"}, "print= print=", ""},
        {{"--csv", "a.csv", "--lotes", "1", "--csv=b.csv"}, "csv=a.csv lotes=1",
         "--csv: a opção foi dada mais de uma vez (dê um valor só)"},
        {{"--csv", "a.csv", "--csv", "a.csv"}, "csv=a.csv", "--csv: a opção foi dada mais de uma vez (dê um valor só)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const korva::ParsedOptions p = korva::parseOptions(options, c.args, false, rules);
        QStringList uses;
        for (const korva::OptionUse &u : p.uses)
            uses << u.name + QLatin1Char('=') + u.value;
        // Uses are joined with spaces, so a case value containing a space would make this
        // comparison ambiguous.
        EXPECT_EQ(uses.join(' '), c.uses);
        EXPECT_EQ(korva::optionFailureText(p), c.failure);
    }
}

// Runs the real programs, checking first that a repeated list reaches the report as a union, then
// that bad options end with exit code 2.
TEST_F(Plant, RepeatedAndEmptyOptionsOfThePrograms)
{
    // Two lots given as two options trace both, as one list does.
    const QString out = file(QStringLiteral("union.pdf"));
    const Result both = run("rastreio-report", {"--db", database(), "--empresa", "1", "--lotes", lots[0], "--lotes",
                                                lots[1], "--pdf", out});
    const Result list = run("rastreio-report", {"--db", database(), "--empresa", "1", "--lotes",
                                                lots[0] + QLatin1Char(',') + lots[1], "--pdf", out});
    // The second lot alone is the control: it is what the report would show if the last `--lotes`
    // replaced the first.
    const Result one = run("rastreio-report", {"--db", database(), "--empresa", "1", "--lotes", lots[1], "--pdf", out});
    ASSERT_EQ(both.code, 0) << both.err.toStdString();
    // The totals are taken from the summary on stderr, not from the PDF, which all three runs
    // write under the same name.
    static const QRegularExpression counts(QStringLiteral("\\d+ clientes?, \\d+ caixas?, [0-9.,]+ kg líquidos"));
    ASSERT_TRUE(counts.match(both.err).hasMatch()) << both.err.toStdString();
    // `both` is known to match by now, so a list run without a summary captures an empty string
    // and fails here.
    EXPECT_EQ(counts.match(both.err).captured(), counts.match(list.err).captured());
    EXPECT_NE(counts.match(both.err).captured(), counts.match(one.err).captured());

    struct Case {
        const char *program;
        QStringList args;
        QString message;
    };
    // Messages are the leading part of the expected text, in the language each program uses. Most
    // cases give no database, so the refusal must not depend on having one.
    const Case cases[] = {
        {"rastreio-report", {"--lotes", "1", "--caixa", "A", "--caixa", "B"}, "--caixa: a opção foi dada mais de uma vez"},
        {"rastreio-report", {"--lotes", "1", "--csv", "a.csv", "--csv", "b.csv"}, "--csv: a opção foi dada mais de uma vez"},
        {"expedicao-report", {"--romaneio", "1", "--romaneio", "2"}, "--romaneio: a opção foi dada mais de uma vez"},
        {"expedicao-report", {"--csv", "a.csv", "--csv", "b.csv"}, "--csv: a opção foi dada mais de uma vez"},
        {"expedicao-report", {"--caixa", ""}, "--caixa: informe um valor"},
        {"expedicao-report", {"--unidade-fabril", ""}, "--unidade-fabril: informe um valor"},
        {"expedicao-report", {"--nome", ""}, "--nome: informe um valor"},
        {"example-report", {"--csv", ""}, "--csv: o nome do arquivo está vazio"},
        {"example-report", {"--uf", "SP", "--uf", "RS"}, "--uf: a opção foi dada mais de uma vez"},
        {"korva-host", {"--db", "a.db", "--db", "b.db"}, "--db: a opção foi dada mais de uma vez"},
        {"korva-sql", {"--db", "a.db", "--db", "b.db", "--user", "DEMO", "select 1 from dual"},
         "option '--db' given more than once"},
        {"korva-sql", {"--create-demo", "a.db", "--boxes", "1", "--boxes", "2"}, "option '--boxes' given more than once"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.program), c.args.join(' ')).toStdString());
        RunOptions o;
        // Relative names such as `a.csv` and `a.db` then resolve inside the fixture's folder, even
        // if a program wrongly accepts the options.
        o.workDir = dir->path();
        const Result r = run(c.program, c.args, o);
        EXPECT_EQ(r.code, 2) << r.err.toStdString();
        // Exit code 2 alone could come from a different usage error; the text ties it to the
        // option under test.
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}
