#include "example_report/command_line.h"

#include <QCommandLineParser>

namespace example {

namespace {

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

    void addTo(QCommandLineParser &p) const { p.addOptions({codigo, uf, nome, db, user, pdf, csv, help}); }
};

} // namespace

QString usage()
{
    QCommandLineParser p;
    Options().addTo(p);
    return p.helpText();
}

std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString &error)
{
    QCommandLineParser p;
    const Options o;
    o.addTo(p);
    if (!p.parse(arguments)) {
        error = p.errorText();
        return std::nullopt;
    }
    if (!p.positionalArguments().isEmpty()) {
        error = QStringLiteral("argumento inesperado: %1").arg(p.positionalArguments().first());
        return std::nullopt;
    }
    CommandLine cl;
    cl.help = p.isSet(o.help);
    if (p.isSet(o.codigo)) {
        bool ok = false;
        cl.filter.codeTicked = true;
        cl.filter.minCode = p.value(o.codigo).toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("--codigo: número inválido: %1").arg(p.value(o.codigo));
            return std::nullopt;
        }
    }
    if (p.isSet(o.uf)) {
        cl.filter.ufTicked = true;
        cl.filter.uf = p.value(o.uf);
    }
    cl.filter.title = p.value(o.nome);
    cl.db = p.value(o.db);
    if (p.isSet(o.user))
        cl.user = p.value(o.user);
    if (p.isSet(o.pdf))
        cl.pdf = p.value(o.pdf);
    cl.csv = p.value(o.csv);
    // The filter's own checks, with the messages the form shows.
    if (const std::optional<CheckFailure> f = checkFilter(cl.filter)) {
        error = f->message;
        return std::nullopt;
    }
    return cl;
}

} // namespace example
