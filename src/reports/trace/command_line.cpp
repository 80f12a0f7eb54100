/*
 * Turns the program's arguments into a CommandLine and writes the help text. Both jobs read the
 * same two tables, the filter rows of the trace and kPlainOptions, so an entry in either one is
 * both listed and accepted. korva::parseOptions first splits the arguments into uses;
 * parseCommandLine then checks and stores them one by one, and the first mistake ends it with
 * nullopt and a message in `error`. The default output is chosen last, once all values are known.
 */
#include "reports/trace/command_line.h"

#include "common/options.h"
#include "reports/common/option_rows.h"

#include <QCommandLineOption>

namespace rastreio {

namespace {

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
    {"avisos", "PASTA", "grava na pasta um aviso em PDF por cliente que recebeu caixas (aviso-cliente-<código>.pdf); nada se já houver avisos com os mesmos nomes"},
    {"registro", "ARQ", "acrescenta ao arquivo o registro do exercício: uma linha JSON (filtros, usuário, hora, segundos, contagens, balanço)"},
    {"help", nullptr, "esta ajuda"},
};

// The help texts hold accented letters and have to be read as UTF-8; the option names are read as
// Latin-1. A switch passes an empty value name.
QString helpLine(const char *name, const char *valueName, const char *help)
{
    return reports::optionHelpLine(QString::fromLatin1(name), QString::fromUtf8(valueName ? valueName : ""),
                                   QString::fromUtf8(help));
}

} // namespace

QString commandLineUsage()
{
    // This synopsis is written by hand, unlike the two lists below it: an option added to a table
    // also needs its place here.
    QString s = QStringLiteral(
        "uso: rastreio-report [--empresa código] [filtros] [--user NOME] [--db ARQUIVO] [--pdf ARQ]\n"
        "                       [--xlsx ARQ] [--csv ARQ] [--avisos PASTA] [--registro ARQ]\n"
        "\n"
        "Rastreio de Lote: os clientes que receberam caixas dos lotes de abate, da origem, dos dias,\n"
        "do código de rastreabilidade, da ordem de produção, da caixa, do pedido ou da nota pedidos,\n"
        "por ligação (lote pelo quarteio; data de abate do lote de entrada; ordem de produção).\n"
        "\n"
        "Filtros (ao menos um além da empresa):\n");
    for (const trace::TraceFilterRow &row : trace::traceFilterRows())
        s += helpLine(row.option, row.valueName, row.help);
    s += QStringLiteral("\nOpções:\n");
    for (const PlainOption &o : kPlainOptions)
        s += helpLine(o.name, o.valueName, o.help);
    s += QStringLiteral(
        "\nSaída: 0 rastreio gravado; 1 nenhuma caixa expedida encontrada; 2 filtros ou opções inválidos;"
        " 3 erro.\n");
    return s;
}

std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error)
{
    QList<QCommandLineOption> options;
    // The value name decides the kind of option: QCommandLineOption expects a value only when it
    // is given one, so a row without it becomes a switch.
    for (const trace::TraceFilterRow &row : trace::traceFilterRows())
        options << (row.valueName ? QCommandLineOption(QString::fromLatin1(row.option), QString::fromUtf8(row.help),
                                                       QString::fromUtf8(row.valueName))
                                  : QCommandLineOption(QString::fromLatin1(row.option), QString::fromUtf8(row.help)));
    for (const PlainOption &o : kPlainOptions) {
        const QString name = QString::fromLatin1(o.name);
        // Whatever has no value name here also gets the short name "h", which holds as long as
        // help is the only switch in kPlainOptions.
        options << (o.valueName ? QCommandLineOption(name, QString::fromUtf8(o.help), QString::fromUtf8(o.valueName))
                                : QCommandLineOption(QStringList{QStringLiteral("h"), name}, QString::fromUtf8(o.help)));
    }
    const korva::ParsedOptions parsed =
        korva::parseOptions(options, args, false, {.lists = {QStringLiteral("lotes")}, .repeatable = {}});

    CommandLine cl;
    // Every value through its row's parser or its own check, in command-line order; the mistakes in
    // the values come before what the parser could not read after them.
    for (const korva::OptionUse &use : parsed.uses) {
        const QString &name = use.name, &v = use.value;
        const trace::TraceFilterRow *row = nullptr;
        // Filter rows are tried before the fixed names, so a row with the same name as a plain
        // option would take its value.
        for (const trace::TraceFilterRow &r : trace::traceFilterRows())
            if (QLatin1String(r.option) == name)
                row = &r;
        if (row) {
            // The row's parser writes into the filter and returns a message only when it refuses
            // the value.
            if (const std::optional<QString> bad = row->parse(cl.filter, v)) {
                error = *bad;
                return std::nullopt;
            }
        } else if (name == QLatin1String("help")) {
            // Does not end the loop: a bad value after --help is still reported as an error, and
            // no CommandLine is returned.
            cl.help = true;
        } else if (name == QLatin1String("user")) {
            cl.user = v;
            // Trimmed for the test only: a name of blanks alone is refused, but blanks around a
            // name are kept.
            if (v.trimmed().isEmpty()) {
                error = QStringLiteral("--user: informe o nome do usuário");
                return std::nullopt;
            }
        } else {
            // A file name: an empty one is an error, never a fall-back to the default.
            const std::pair<const char *, QString *> files[] = {
                {"db", &cl.db}, {"pdf", &cl.pdf}, {"xlsx", &cl.xlsx}, {"csv", &cl.csv}, {"registro", &cl.registro}, {"avisos", &cl.avisos}};
            // A name that matches no entry passes through without a message, so a new plain option
            // that takes a file needs its pair in this list.
            for (auto [file, target] : files) {
                if (name != QLatin1String(file))
                    continue;
                // An empty member means later on that the option was not given, so an empty value
                // has to be stopped here.
                if (v.isEmpty()) {
                    error = QStringLiteral("%1: o nome do arquivo está vazio").arg(use.spelled);
                    return std::nullopt;
                }
                *target = v;
            }
        }
    }
    if (!parsed.ok()) {
        error = korva::optionFailureText(parsed);
        return std::nullopt;
    }
    // The record and the database do not count as outputs: --registro alone still produces
    // rastreio.pdf, while --csv alone produces no PDF.
    if (cl.pdf.isEmpty() && cl.xlsx.isEmpty() && cl.csv.isEmpty() && cl.avisos.isEmpty())
        cl.pdf = QStringLiteral("rastreio.pdf");
    return cl;
}

} // namespace rastreio
