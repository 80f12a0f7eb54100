/*
 * Builds the help text and reads the arguments of the tracing report, both from the same two
 * tables: the filter rows of trace::traceFilterRows() and the plain options listed here. An option
 * added to either table therefore appears in the help and is accepted by the parser. Filter rows
 * bring their own value parser, while a new plain option also needs code in parseCommandLine() to
 * store its value. The result is either a filled CommandLine or nullopt with the error text set.
 */
#include "command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace rastreio {

namespace {

// The option's name without its leading dashes, as QCommandLineParser takes it.
QString bare(const char *option)
{
    QString s = QString::fromLatin1(option);
    // Takes off all leading dashes, so "--user", "-user" and "user" give the same name.
    while (s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    return s;
}

// A row of the table that feeds both the help text and the parser. The texts are UTF-8 literals,
// so help and valueName must be read with fromUtf8.
struct PlainOption {
    const char *name;
    const char *valueName;   // nullptr: a switch
    const char *help;
};

// The options beside the filter rows, in the order --help lists them.
const PlainOption kPlainOptions[] = {
    {"user", "NOME", "usuário do banco (padrão: DEMO)"},
    {"db", "ARQUIVO", "banco de dados (padrão: o banco de demonstração, criado no primeiro uso)"},
    {"pdf", "ARQ", "grava o rastreio em PDF (padrão quando nenhuma saída é pedida: rastreio.pdf)"},
    {"xlsx", "ARQ", "grava as linhas do rastreio em uma planilha XLSX"},
    {"csv", "ARQ", "grava as linhas do rastreio em CSV"},
    {"help", nullptr, "esta ajuda"},
};

QString optionColumn(const QString &name, const char *valueName)
{
    return valueName ? QStringLiteral("  --%1 %2").arg(name, QString::fromUtf8(valueName))
                     : QStringLiteral("  --%1").arg(name);
}

QString helpLine(const QString &column, const char *help)
{
    const QString text = QString::fromUtf8(help);
    // The help text starts at column 22. "  --user NOME" has 13 characters and is padded with 9
    // blanks; a column of 22 or more gets a line of its own, so the two never run together.
    if (column.size() < 22)
        return column.leftJustified(22) + text + QLatin1Char('\n');
    return column + QLatin1Char('\n') + QString(22, QLatin1Char(' ')) + text + QLatin1Char('\n');
}

} // namespace

QString commandLineUsage()
{
    QString s = QStringLiteral(
        "uso: rastreio-report [--empresa código] [filtros] [--user NOME] [--db ARQUIVO] [--pdf ARQ]\n"
        "                       [--xlsx ARQ] [--csv ARQ]\n"
        "\n"
        "Rastreio de Lote: os clientes que receberam caixas dos lotes de abate, da origem, dos dias,\n"
        "do código de rastreabilidade, da ordem de produção ou da caixa pedidos.\n"
        "\n"
        "Filtros (ao menos um além da empresa):\n");
    for (const trace::TraceFilterRow &row : trace::traceFilterRows())
        s += helpLine(optionColumn(bare(row.option), row.valueName), row.help);
    s += QStringLiteral("\nOpções:\n");
    for (const PlainOption &o : kPlainOptions)
        s += helpLine(optionColumn(QString::fromLatin1(o.name), o.valueName), o.help);
    s += QStringLiteral(
        "\nSaída: 0 rastreio gravado; 1 nenhuma caixa expedida encontrada; 2 filtros ou opções inválidos;"
        " 3 erro.\n");
    return s;
}

std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error)
{
    QCommandLineParser parser;
    // Makes "-user" mean the option user and not the four letters u, s, e and r.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Names of the options that take a value, kept to recognise a missing value when parsing
    // fails.
    QStringList withValue;
    for (const trace::TraceFilterRow &row : trace::traceFilterRows()) {
        parser.addOption(QCommandLineOption(bare(row.option), QString::fromUtf8(row.help),
                                            QString::fromUtf8(row.valueName)));
        withValue << bare(row.option);
    }
    for (const PlainOption &o : kPlainOptions) {
        const QString name = QString::fromLatin1(o.name);
        if (o.valueName) {
            parser.addOption(QCommandLineOption(name, QString::fromUtf8(o.help), QString::fromUtf8(o.valueName)));
            withValue << name;
        } else {
            // Each row without a value name also gets the short name h, so the table has room for
            // one switch only: addOption() refuses a name that is already taken.
            parser.addOption(QCommandLineOption(QStringList{name, QStringLiteral("h")}, QString::fromUtf8(o.help)));
        }
    }

    // The parser skips the first entry as the program name, so one is put in front of the
    // arguments. parse() returns false on an error, where process() would end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("rastreio-report")} + args)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // Named as it was typed.
            const QString name = parser.unknownOptionNames().constFirst();
            QString typed = QStringLiteral("--") + name;
            // Looks for the argument behind the unknown name: "-foo=3" gives the name foo and is
            // reported as "-foo". Without a match the text with two dashes stands.
            for (const QString &a : args)
                if (a.startsWith(QLatin1Char('-')) && bare(a.toUtf8().constData()).section(QLatin1Char('='), 0, 0) == name) {
                    typed = a.section(QLatin1Char('='), 0, 0);
                    break;
                }
            error = QStringLiteral("opção desconhecida: %1 (veja --help)").arg(typed);
        } else if (!args.isEmpty() && withValue.contains(bare(args.constLast().toUtf8().constData()))) {
            error = QStringLiteral("%1: falta o valor").arg(args.constLast());
        } else {
            error = parser.errorText();
        }
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("argumento inesperado: \"%1\" (veja --help)").arg(parser.positionalArguments().constFirst());
        return std::nullopt;
    }

    CommandLine cl;
    // Only recorded here. The remaining values are still checked, so a bad one gives an error even
    // next to --help.
    cl.help = parser.isSet(QStringLiteral("help"));
    // Every value of a filter option goes through its row's parser, in the order given.
    for (const trace::TraceFilterRow &row : trace::traceFilterRows()) {
        const QString name = bare(row.option);
        for (const QString &v : parser.values(name)) {
            // The row's parser stores the value in cl.filter and returns a text only when it
            // refuses it. The first refusal ends the whole parse.
            if (const std::optional<QString> bad = row.parse(cl.filter, v)) {
                error = *bad;
                return std::nullopt;
            }
        }
    }
    // An option given twice: its last value.
    auto last = [&](const char *name) { return parser.value(QString::fromLatin1(name)); };
    if (parser.isSet(QStringLiteral("user"))) {
        cl.user = last("user");
        // Trimmed for the test only; the name is kept as typed.
        if (cl.user.trimmed().isEmpty()) {
            error = QStringLiteral("--user: informe o nome do usuário");
            return std::nullopt;
        }
    }
    // A file name: an empty one is an error, never a fall-back to the default.
    for (auto [name, target] : {std::pair{"db", &cl.db}, std::pair{"pdf", &cl.pdf}, std::pair{"xlsx", &cl.xlsx},
                                std::pair{"csv", &cl.csv}}) {
        if (!parser.isSet(QString::fromLatin1(name)))
            continue;
        *target = last(name);
        if (target->isEmpty()) {
            error = QStringLiteral("--%1: o nome do arquivo está vazio").arg(QString::fromLatin1(name));
            return std::nullopt;
        }
    }
    // Decided after all outputs are read, since the default holds only when none was asked for:
    // "--csv a.csv" alone leaves pdf empty, and no arguments at all give rastreio.pdf.
    if (cl.pdf.isEmpty() && cl.xlsx.isEmpty() && cl.csv.isEmpty())
        cl.pdf = QStringLiteral("rastreio.pdf");
    return cl;
}

} // namespace rastreio
