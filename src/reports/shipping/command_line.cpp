/*
 * Turns the program's arguments into a CommandLine (filter state, paths and switches) and writes
 * its usage text. The filter options and the table of general options feed both the parser and the
 * help, so an option is declared in one place. parseCommandLine applies the values in the order
 * given, stops at the first bad one, then checks the rules that span several options and fills in
 * defaults last.
 */
#include "reports/shipping/command_line.h"

#include "common/options.h"
#include "reports/shipping/filter_options.h"

namespace shipping {

namespace {

// A row added to the table is accepted and listed in the help at once, but has no effect until
// parseCommandLine gets a branch for its name.
struct GeneralOption {
    const char *name;
    const char *valueName;   // empty: a switch
    const char *help;
};

// The options other than the filters, in the help's order.
const GeneralOption kGeneralOptions[] = {
    {"empresa", "N", "empresa (padrão: a empresa atual da sessão)"},
    {"sintetico", "", "layout Sintético (padrão: Analítico)"},
    {"quebra", "linha|pedido", "quebra do layout Sintético (padrão: linha)"},
    {"observacao", "", "imprime a observação dos pedidos"},
    {"rastreabilidade", "", "imprime o código de rastreabilidade no lugar da validade"},
    {"nome", "TEXTO", "título do relatório"},
    {"user", "NOME", "usuário do banco (padrão: DEMO)"},
    {"db", "ARQUIVO", "banco de dados (padrão: o banco de demonstração, criado no primeiro uso)"},
    {"pdf", "ARQ", "grava o relatório em PDF (padrão quando nenhuma saída é pedida: expedicao.pdf)"},
    {"xlsx", "ARQ", "grava as linhas do relatório em uma planilha XLSX"},
    {"xlsx-texto", "ARQ", "a planilha com cada célula tipada pelo texto exibido (números, datas, texto)"},
    {"csv", "ARQ", "grava as linhas do relatório em CSV"},
    {"print", "", "imprime na impressora padrão"},
    {"help", "", "esta ajuda"},
};

QList<QCommandLineOption> commandLineOptions()
{
    QList<QCommandLineOption> list = filterCommandLineOptions();
    for (const GeneralOption &o : kGeneralOptions) {
        QStringList names{QString::fromLatin1(o.name)};
        // Gives help the short form -h besides --help.
        if (names.front() == QLatin1String("help"))
            names.prepend(QStringLiteral("h"));
        // An empty value name makes QCommandLineOption a switch that takes no value, which is how
        // the table marks one.
        list.append(QCommandLineOption(names, QString::fromUtf8(o.help), QString::fromUtf8(o.valueName)));
    }
    return list;
}

const FilterOption *filterOption(const QString &name)
{
    for (const FilterOption &o : filterOptions())
        if (name == QLatin1String(o.name))
            return &o;
    // Null is no error here: it sends parseCommandLine on to the general options.
    return nullptr;
}

} // namespace

QString commandLineUsage()
{
    QString text = QStringLiteral(
        "uso: expedicao-report [filtros] [opções] [--pdf ARQ] [--xlsx ARQ] [--xlsx-texto ARQ] [--csv ARQ]\n"
        "                         [--print]\n"
        "\n"
        "Filtros (cada um marca a sua linha do formulário):\n");
    text += filterOptionsHelp();
    text += QStringLiteral("\nOpções:\n");
    // "--quebra linha|pedido" with its indent takes 23 characters, one more than the help column
    // allows, so its help moves to the next line; "--empresa N" takes 13 and is padded.
    for (const GeneralOption &o : kGeneralOptions)
        text += optionHelpLine(QString::fromLatin1(o.name), QString::fromUtf8(o.valueName), QString::fromUtf8(o.help));
    text += QStringLiteral("\nSaída: 0 relatório gerado; 1 nada para imprimir; 2 filtros ou opções inválidos; 3 erro.\n");
    return text;
}

std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error)
{
    // A failure is not acted on yet: the uses read before it are applied first, and parsed.ok() is
    // asked after the loop.
    const korva::ParsedOptions parsed =
        korva::parseOptions(commandLineOptions(), args, false, {.lists = {QStringLiteral("linhas")}, .repeatable = {}});
    CommandLine cl;
    // A reference into the result, so whatever the filters write to `s` is already part of `cl`.
    FilterState &s = cl.state;
    s.romaneio.ticked = false;   // the command line ticks only what it is given
    // Kept aside until every option is read, so that --sintetico means the same before or after
    // --op and --caixa.
    bool sintetico = false;

    for (const korva::OptionUse &use : parsed.uses) {
        const QString &name = use.name, &v = use.value;
        // A file name: an empty one is an error, never a fall-back to the default.
        auto path = [&](QString &out) {
            if (v.isEmpty()) {
                error = QStringLiteral("%1: o nome do arquivo está vazio").arg(use.spelled);
                return false;
            }
            out = v;
            return true;
        };
        bool ok = true;
        // Filters are looked up first, so a general option given the name of a filter would never
        // reach its branch.
        if (const FilterOption *f = filterOption(name)) {
            ok = applyFilterOption(*f, use.spelled, v, s, error);
        } else if (name == QLatin1String("help")) {
            // Only notes the wish and reads on, so a wrong value elsewhere on the line still ends
            // in an error instead of the help.
            cl.help = true;
        } else if (name == QLatin1String("empresa")) {
            // Only the shape is tested: "1234567890123" passes although it lies above kMaxCode,
            // while "-1" and "1a" are refused.
            const std::optional<qint64> c = parseCode(v);
            if (!c)
                error = QStringLiteral("%1: \"%2\" não é um código numérico").arg(use.spelled, v);
            else
                cl.empresa = *c;
            ok = c.has_value();
        } else if (name == QLatin1String("sintetico")) {
            sintetico = true;
        } else if (name == QLatin1String("quebra")) {
            if (v == QLatin1String("linha"))
                s.quebra = Quebra::Linha;
            else if (v == QLatin1String("pedido"))
                s.quebra = Quebra::Pedido;
            else {
                error = QStringLiteral("--quebra: use linha ou pedido");
                ok = false;
            }
        } else if (name == QLatin1String("observacao")) {
            s.imprimirObservacao = true;
        } else if (name == QLatin1String("rastreabilidade")) {
            s.codRastreabilidade = true;
        } else if (name == QLatin1String("nome")) {
            s.nomeRelatorio = v;
            // Remembered because the layout step at the end is skipped for a title the user chose.
            cl.nomeGiven = true;
            // Trimming serves the test only; a title with outer blanks is kept as typed.
            if (v.trimmed().isEmpty()) {
                error = QStringLiteral("--nome: informe um valor");
                ok = false;
            }
        } else if (name == QLatin1String("user")) {
            cl.user = v;
            if (v.trimmed().isEmpty()) {
                error = QStringLiteral("--user: informe o nome do usuário");
                ok = false;
            }
        } else if (name == QLatin1String("db")) {
            // On an empty name the helper leaves the target as it was and sets the message, using
            // the option as the user spelled it.
            ok = path(cl.db);
        } else if (name == QLatin1String("pdf")) {
            ok = path(cl.pdf);
        } else if (name == QLatin1String("xlsx")) {
            ok = path(cl.xlsx);
        } else if (name == QLatin1String("xlsx-texto")) {
            ok = path(cl.xlsxTexto);
        } else if (name == QLatin1String("csv")) {
            ok = path(cl.csv);
        } else if (name == QLatin1String("print")) {
            cl.print = true;
        }
        // The partly filled result is dropped, and the message of this first mistake is the one
        // reported.
        if (!ok)
            return std::nullopt;
    }

    // What the parser could not read comes after the mistakes in the values before it.
    if (!parsed.ok()) {
        // For example, "--quebra x" followed by an unknown option reports --quebra, because the
        // loop has already returned.
        error = korva::optionFailureText(parsed);
        return std::nullopt;
    }

    // The form's rules, in the form's order: a ticked production order locks the analytic layout.
    s.layout = sintetico ? Layout::Sintetico : Layout::Analitico;
    // Tested after the loop because either option may come first; a conflict is refused rather
    // than settled by dropping one of them.
    if (s.op.ticked && sintetico) {
        error = QStringLiteral("--op: a ordem de produção só é impressa no layout Analítico (sem --sintetico)");
        return std::nullopt;
    }
    // The synthetic layout never filters by box number (the layout choice unticks the row): asked for
    // on the command line, that would silently print every box of the company.
    if (s.caixa.ticked && sintetico) {
        error = QStringLiteral("--caixa: o número da caixa só filtra o layout Analítico (sem --sintetico)");
        return std::nullopt;
    }
    // Runs once s.layout has its final value and both conflicts are ruled out, so it works on a
    // consistent state.
    if (!cl.nomeGiven)
        layoutChanged(s);
    // The default applies only when no output at all was asked for: "--csv a.csv" or "--print"
    // alone writes no PDF. A line with just --help gets it too, so a caller has to look at `help`
    // before the outputs.
    if (cl.pdf.isEmpty() && cl.xlsx.isEmpty() && cl.xlsxTexto.isEmpty() && cl.csv.isEmpty() && !cl.print)
        cl.pdf = QStringLiteral("expedicao.pdf");
    return cl;
}

} // namespace shipping
