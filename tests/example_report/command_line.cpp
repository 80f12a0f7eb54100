/*
 * Turns the program's arguments into a CommandLine or into one error text. The same option
 * definitions feed the help text and the parser. Each option found is checked and stored in turn,
 * a code or a state also ticks its row of the filter, and the finished filter goes through
 * checkFilter(), so the form and the command line refuse the same values. The first problem ends
 * the parse with error set and no CommandLine returned.
 */
#include "example_report/command_line.h"

#include "common/options.h"
#include "reports/common/option_rows.h"


namespace example {

namespace {

// A new option has to be added in three more places: the list in usage(), the list given to
// parseOptions() and the chain of names in parseCommandLine(), where a name without a branch is
// accepted and ignored.
struct Options {
    QCommandLineOption codigo{QStringLiteral("codigo"), QStringLiteral("empresas a partir deste código"),
                              QStringLiteral("N")};
    QCommandLineOption uf{QStringLiteral("uf"), QStringLiteral("empresas desta UF"), QStringLiteral("UF")};
    QCommandLineOption nome{QStringLiteral("nome"), QStringLiteral("título do relatório"), QStringLiteral("TEXTO")};
    QCommandLineOption db{QStringLiteral("db"), QStringLiteral("banco de dados"), QStringLiteral("ARQUIVO")};
    QCommandLineOption user{QStringLiteral("user"), QStringLiteral("usuário do banco (padrão: DEMO)"),
                            QStringLiteral("NOME")};
    QCommandLineOption pdf{QStringLiteral("pdf"), QStringLiteral("grava o relatório em PDF (padrão: empresas.pdf)"),
                           QStringLiteral("ARQ")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("grava as linhas em CSV"), QStringLiteral("ARQ")};
    QCommandLineOption help{QStringLiteral("help"), QStringLiteral("esta ajuda")};
};

} // namespace

QString usage()
{
    const Options o;
    QString text = QStringLiteral("uso: example-report [opções]\n\nRelação de Empresas: as empresas liberadas ao usuário.\n\n");
    for (const QCommandLineOption &option : {o.codigo, o.uf, o.nome, o.db, o.user, o.pdf, o.csv, o.help})
        text += reports::optionHelpLine(option.names().constLast(), option.valueName(), option.description());
    return text;
}

std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString &error)
{
    const Options o;
    const korva::ParsedOptions parsed =
        korva::parseOptions({o.codigo, o.uf, o.nome, o.db, o.user, o.pdf, o.csv, o.help}, arguments);
    if (!parsed.ok()) {
        error = korva::optionFailureText(parsed);
        return std::nullopt;
    }
    CommandLine cl;
    // If an option comes twice in the list, the later value overwrites the earlier one.
    for (const korva::OptionUse &use : parsed.uses) {
        const QString &name = use.name, &v = use.value;
        const bool file = name == QLatin1String("db") || name == QLatin1String("pdf") || name == QLatin1String("csv");
        if (file && v.isEmpty()) {   // never a silent fall-back to the default
            error = QStringLiteral("%1: o nome do arquivo está vazio").arg(use.spelled);
            return std::nullopt;
        }
        // Trimmed for the test only: the name is stored as it was typed.
        if (name == QLatin1String("user") && v.trimmed().isEmpty()) {
            error = QStringLiteral("--user: informe o nome do usuário");
            return std::nullopt;
        }
        if (name == QLatin1String("help")) {
            // The loop goes on after --help, so a bad value later on is still an error.
            cl.help = true;
        } else if (name == QLatin1String("codigo")) {
            // Refuses text that is not a code, such as dois or -1. A readable number above
            // kMaxCode gets through here and is refused by checkFilter() below.
            const std::optional<qint64> code = reports::parseCode(v);
            if (!code) {
                error = QStringLiteral("--codigo: número inválido: %1").arg(v);
                return std::nullopt;
            }
            cl.filter.codeTicked = true;
            cl.filter.minCode = *code;
        } else if (name == QLatin1String("uf")) {
            cl.filter.ufTicked = true;
            cl.filter.uf = v;
        } else if (name == QLatin1String("nome")) {
            cl.filter.title = v;
        } else if (name == QLatin1String("db")) {
            cl.db = v;
        } else if (name == QLatin1String("user")) {
            cl.user = v;
        } else if (name == QLatin1String("pdf")) {
            cl.pdf = v;
        } else if (name == QLatin1String("csv")) {
            cl.csv = v;
        }
    }
    // The filter's own checks, with the messages the form shows.
    if (const std::optional<CheckFailure> f = checkFilter(cl.filter)) {
        error = f->message;
        return std::nullopt;
    }
    return cl;
}

} // namespace example
