// The shipping command line as the parser reads it: option forms, values that look like options,
// repeats, mistakes, and the filter options' table against the form's rows and the help.
#include "reports/shipping/command_line.h"
#include "reports/shipping/filter_options.h"
#include "reports/shipping/form_model.h"

#include <gtest/gtest.h>

using namespace shipping;

// Runs the parser over a table of argument lists. A case with an error text has to fail with a
// message containing it; the others have to parse and then satisfy their own check.
TEST(ShippingCommandLine, OptionFormsAndMistakes)
{
    struct Case {
        QStringList args;
        const char *error;   // empty: parses
        // A plain function pointer is enough because the lambdas capture nothing. It is called
        // without a null test, so every case that is expected to parse must supply one.
        bool (*check)(const CommandLine &) = nullptr;
    };
    // An option that takes a value takes the next argument whatever it looks like, so "--nome
    // --romaneio --pedido 5" gives a title of "--romaneio" and an order of 5. Repeats are refused
    // for single values but joined for --linhas: "3" and "7,12" become "3,7,12". With several
    // mistakes the first one is reported, so "x" is named before the repeated --romaneio.
    const Case cases[] = {
        {{"--romaneio=1001"}, "",
         [](const CommandLine &c) { return c.state.romaneio.ticked && c.state.romaneio.code == 1001; }},
        {{"--linhas=3,7", "--csv=a.csv"}, "",
         [](const CommandLine &c) { return c.state.linhas.text == "3,7" && c.csv == "a.csv" && c.pdf.isEmpty(); }},
        {{"--nome", "-platform"}, "", [](const CommandLine &c) { return c.state.nomeRelatorio == "-platform"; }},
        {{"--nome", "--romaneio", "--pedido", "5"}, "",
         [](const CommandLine &c) {
             return c.state.nomeRelatorio == "--romaneio" && !c.state.romaneio.ticked && c.state.pedido.ticked;
         }},
        {{"--caixa", "-h"}, "", [](const CommandLine &c) { return c.state.caixa.text == "-h" && !c.help; }},
        {{"--nome=a=b"}, "", [](const CommandLine &c) { return c.state.nomeRelatorio == "a=b"; }},
        {{"--romaneio", "5", "--romaneio", "7"}, "--romaneio: a opção foi dada mais de uma vez (dê um valor só)"},
        {{"--linhas", "3", "--linhas", "7,12"}, "", [](const CommandLine &c) { return c.state.linhas.text == "3,7,12"; }},
        {{"--romaneio", "x", "--romaneio", "7"}, "--romaneio: \"x\" não é um código numérico"},
        {{"--romaneio=x"}, "--romaneio: \"x\" não é um código numérico"},
        {{"-h"}, "", [](const CommandLine &c) { return c.help; }},
        {{"--help"}, "", [](const CommandLine &c) { return c.help; }},
        {{"-romaneio", "5"}, "opção desconhecida: -romaneio (veja --help)"},
        {{"--h"}, "opção desconhecida: --h"},
        {{"-help"}, "opção desconhecida: -help"},
        {{"-hp"}, "opção desconhecida: -hp"},
        {{"--cor=azul"}, "opção desconhecida: --cor=azul"},
        {{"romaneio"}, "opção desconhecida: romaneio"},
        {{"--", "--romaneio", "5"}, "opção desconhecida: -- (veja"},
        {{"--romaneio", "5", "--bogus", "--pedido", "x"}, "opção desconhecida: --bogus"},
        {{"--romaneio", "x", "--bogus"}, "--romaneio: \"x\" não é um código numérico"},
        {{"--pedido", "--csv", "a.csv"}, "--pedido: \"--csv\" não é um código numérico"},
        {{"--romaneio"}, "--romaneio: falta o valor"},
        {{"--romaneio", "5", "--nome"}, "--nome: falta o valor"},
        {{"--sintetico=sim"}, "--sintetico: esta opção não leva valor"},
        {{"--romaneio", ""}, "--romaneio: \"\" não é um código numérico"},
        {{"--producao="}, "--producao: use DD/MM/AAAA..DD/MM/AAAA"},
        {{"--linhas="}, "--linhas: informe ao menos um código de linha"},
        {{"--csv="}, "--csv: o nome do arquivo está vazio"},
        {{"--user", " "}, "--user: informe o nome do usuário"},
        {{"--empresa", "-1"}, "--empresa: \"-1\" não é um código numérico"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QString error;
        const std::optional<CommandLine> cl = parseCommandLine(c.args, error);
        if (*c.error) {
            EXPECT_FALSE(cl.has_value());
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        } else {
            ASSERT_TRUE(cl.has_value()) << error.toStdString();
            EXPECT_TRUE(c.check(*cl));
        }
    }
}

// Each filter option ticks its own row of the form and no other, and has its line in the help.
TEST(ShippingCommandLine, EveryFilterRowHasItsOptionAndHelpLine)
{
    // Checks the option table in both directions: the loop shows that each option ticks exactly
    // its own row, and the counts after it show that each row of the form has exactly one option.
    const QString help = commandLineUsage();
    QList<FilterRow> seen;
    for (const FilterOption &o : filterOptions()) {
        const QString option = QStringLiteral("--") + QString::fromLatin1(o.name);
        SCOPED_TRACE(option.toStdString());
        seen << o.row;
        // Picks a value in the form the option expects. The fallback "12" is valid both as a
        // numeric code and as free text.
        const QString sample = o.value == OptionValue::DateRange       ? QStringLiteral("01/07/2026..02/07/2026")
                               : o.value == OptionValue::DateTimeRange ? QStringLiteral("01/07/2026 08:00..02/07/2026 17:30")
                               : o.value == OptionValue::CodeList      ? QStringLiteral("3,7")
                                                                       : QStringLiteral("12");
        QString error;
        const std::optional<CommandLine> cl = parseCommandLine({option, sample}, error);
        ASSERT_TRUE(cl.has_value()) << error.toStdString();
        // Comparing every row, not just the option's own, also covers the manifest row. A default
        // FilterState has it ticked, so the parser has to clear it when another filter is given.
        for (const FilterRowControls &r : filterRows())
            EXPECT_EQ(isTicked(cl->state, r.row), r.row == o.row) << r.check.toStdString();
        // The line break and two blanks tie the match to the start of a help line, so a mention of
        // the option inside another description does not count.
        const QString line = QStringLiteral("\n  ") + option + QLatin1Char(' ') + QString::fromUtf8(o.valueName);
        EXPECT_TRUE(help.contains(line)) << help.toStdString();
        // Some options may have no description; for those the line with the name and value is all
        // there is to find.
        if (*o.help) {
            EXPECT_TRUE(help.contains(QString::fromUtf8(o.help)));
        }
    }
    // As many options as rows, together with each row seen once, rules out a missing row as well
    // as a doubled one.
    ASSERT_EQ(seen.size(), qsizetype(filterRows().size()));
    for (const FilterRowControls &r : filterRows())
        EXPECT_EQ(seen.count(r.row), 1) << r.check.toStdString();
}

// The form's code range refuses on the command line what it refuses in the form, with its message.
TEST(ShippingCommandLine, CodesBeyondTwelveDigitsAreTheFormsInvalidCode)
{
    // Only numeric codes have this range, so dates, lists and text options are skipped.
    for (const FilterOption &o : filterOptions()) {
        if (o.value != OptionValue::Code)
            continue;
        SCOPED_TRACE(o.name);
        QString error;
        // Twelve nines is the largest code accepted, and it has to pass both the parser and the
        // form's check.
        const auto ok = parseCommandLine({QStringLiteral("--") + QString::fromLatin1(o.name), QStringLiteral("999999999999")}, error);
        ASSERT_TRUE(ok.has_value()) << error.toStdString();
        EXPECT_FALSE(verificaCodigos(ok->state).has_value());
        // One more, with thirteen digits. The parser still accepts it as a number; the refusal
        // comes from verificaCodigos, which is why the message is the form's and does not name the
        // option.
        const auto big = parseCommandLine({QStringLiteral("--") + QString::fromLatin1(o.name), QStringLiteral("1000000000000")}, error);
        ASSERT_TRUE(big.has_value()) << error.toStdString();
        const std::optional<CheckFailure> f = verificaCodigos(big->state);
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->message, QStringLiteral("Código inválido!!!"));
    }
}
