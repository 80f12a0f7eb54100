#include "reports/shipping/command_line.h"

#include "db/calendar.h"
#include "db/format.h"
#include "db/value.h"

#include <QDateTime>

#include <QRegularExpression>

namespace shipping {

namespace {

std::optional<qint64> code(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,15}\\s*$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}

// A date "DD/MM/YYYY" (with `withTime`, an optional " HH:MM[:SS]"); nullopt when it is not a real date.
std::optional<double> dateValue(const QString &text, bool withTime)
{
    return db::parseDayMonthYear(text, withTime);
}

} // namespace

QString commandLineUsage()
{
    return QStringLiteral(
        "uso: expedicao-report [filtros] [opções] [--pdf ARQ] [--xlsx ARQ] [--xlsx-texto ARQ] [--csv ARQ]\n"
        "                         [--print]\n"
        "\n"
        "Filtros (cada um marca a sua linha do formulário):\n"
        "  --regiao N          região de venda (modo região) ou equipe de venda (modo equipe)\n"
        "  --romaneio N        romaneio\n"
        "  --pedido N          pedido\n"
        "  --agente N          agente (representante)\n"
        "  --cliente N         cliente\n"
        "  --produto N         produto\n"
        "  --linhas 3,7,12     linhas de produto, separadas por vírgulas\n"
        "  --caixa TEXTO       número da caixa (layout Analítico)\n"
        "  --op N              ordem de produção\n"
        "  --producao DD/MM/AAAA..DD/MM/AAAA\n"
        "  --embalagem DD/MM/AAAA..DD/MM/AAAA\n"
        "  --movimento \"DD/MM/AAAA HH:MM..DD/MM/AAAA HH:MM\"\n"
        "  --faturamento DD/MM/AAAA..DD/MM/AAAA\n"
        "  --unidade-fabril TEXTO  últimos três caracteres do número da caixa\n"
        "\n"
        "Opções:\n"
        "  --empresa N         empresa (padrão: a empresa atual da sessão)\n"
        "  --sintetico         layout Sintético (padrão: Analítico)\n"
        "  --quebra linha|pedido  quebra do layout Sintético (padrão: linha)\n"
        "  --observacao        imprime a observação dos pedidos\n"
        "  --rastreabilidade   imprime o código de rastreabilidade no lugar da validade\n"
        "  --nome TEXTO        título do relatório\n"
        "  --user NOME         usuário do banco (padrão: DEMO)\n"
        "  --db ARQUIVO        banco de dados (padrão: o banco de demonstração, criado no primeiro uso)\n"
        "  --pdf ARQ           grava o relatório em PDF (padrão quando nenhuma saída é pedida: expedicao.pdf)\n"
        "  --xlsx ARQ          grava as linhas do relatório em uma planilha XLSX\n"
        "  --xlsx-texto ARQ    a planilha com cada célula tipada pelo texto exibido (números, datas, texto)\n"
        "  --csv ARQ           grava as linhas do relatório em CSV\n"
        "  --print             imprime na impressora padrão\n"
        "  --help              esta ajuda\n"
        "\n"
        "Saída: 0 relatório gerado; 1 nada para imprimir; 2 filtros ou opções inválidos; 3 erro.\n");
}

std::optional<CommandLine> parseCommandLine(const QStringList &args, QString &error)
{
    CommandLine cl;
    FilterState &s = cl.state;
    s.romaneio.ticked = false;   // the command line ticks only what it is given
    bool sintetico = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString opt = args[i];
        auto value = [&](QString &v) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1: falta o valor").arg(opt);
                return false;
            }
            v = args[++i];
            return true;
        };
        auto codeOpt = [&](CodeRow &row) {
            QString v;
            if (!value(v))
                return false;
            const std::optional<qint64> c = code(v);
            if (!c) {
                error = QStringLiteral("%1: \"%2\" não é um código numérico").arg(opt, v);
                return false;
            }
            row.ticked = true;
            row.code = *c;
            return true;
        };
        auto rangeOpt = [&](DateRow &row, bool withTime) {
            QString v;
            if (!value(v))
                return false;
            const QStringList parts = v.split(QStringLiteral(".."));
            const QString form = withTime ? QStringLiteral("DD/MM/AAAA HH:MM..DD/MM/AAAA HH:MM")
                                          : QStringLiteral("DD/MM/AAAA..DD/MM/AAAA");
            if (parts.size() != 2) {
                error = QStringLiteral("%1: use %2").arg(opt, form);
                return false;
            }
            const std::optional<double> a = dateValue(parts[0], withTime), b = dateValue(parts[1], withTime);
            if (!a || !b) {
                error = QStringLiteral("%1: data inexistente ou fora do formato %2: \"%3\"")
                            .arg(opt, form, !a ? parts[0] : parts[1]);
                return false;
            }
            row = {true, *a, *b};
            return true;
        };
        // A file name: an empty one is an error, never a fall-back to the default.
        auto pathOpt = [&](QString &v) {
            if (!value(v))
                return false;
            if (v.isEmpty()) {
                error = QStringLiteral("%1: o nome do arquivo está vazio").arg(opt);
                return false;
            }
            return true;
        };
        auto textOpt = [&](TextRow &row) {
            QString v;
            if (!value(v))
                return false;
            row = {true, v};
            return true;
        };

        bool ok = true;
        if (opt == QLatin1String("--help") || opt == QLatin1String("-h")) {
            cl.help = true;
        } else if (opt == QLatin1String("--empresa")) {
            CodeRow tmp;
            ok = codeOpt(tmp);
            if (ok)
                cl.empresa = tmp.code;
        } else if (opt == QLatin1String("--regiao")) {
            ok = codeOpt(s.regiao);
        } else if (opt == QLatin1String("--romaneio")) {
            ok = codeOpt(s.romaneio);
        } else if (opt == QLatin1String("--pedido")) {
            ok = codeOpt(s.pedido);
        } else if (opt == QLatin1String("--agente")) {
            ok = codeOpt(s.agente);
        } else if (opt == QLatin1String("--cliente")) {
            ok = codeOpt(s.cliente);
        } else if (opt == QLatin1String("--produto")) {
            ok = codeOpt(s.produto);
        } else if (opt == QLatin1String("--op")) {
            ok = codeOpt(s.op);
        } else if (opt == QLatin1String("--linhas")) {
            QString v;
            ok = value(v);
            if (ok) {
                const QStringList codes = splitLineCodes(v);
                if (codes.isEmpty()) {
                    error = QStringLiteral("--linhas: informe ao menos um código de linha (ex.: --linhas 3,7,12)");
                    return std::nullopt;
                }
                for (const QString &c : codes)
                    if (!code(c)) {
                        error = QStringLiteral("--linhas: \"%1\" não é um código de linha numérico").arg(c);
                        return std::nullopt;
                    }
                s.linhas = {true, joinLineCodes(codes)};
            }
        } else if (opt == QLatin1String("--caixa")) {
            ok = textOpt(s.caixa);
        } else if (opt == QLatin1String("--unidade-fabril")) {
            ok = textOpt(s.unidadeFabril);
        } else if (opt == QLatin1String("--producao")) {
            ok = rangeOpt(s.producao, false);
        } else if (opt == QLatin1String("--embalagem")) {
            ok = rangeOpt(s.etiqueta, false);
        } else if (opt == QLatin1String("--movimento")) {
            ok = rangeOpt(s.movimento, true);
        } else if (opt == QLatin1String("--faturamento")) {
            ok = rangeOpt(s.faturamento, false);
        } else if (opt == QLatin1String("--sintetico")) {
            sintetico = true;
        } else if (opt == QLatin1String("--quebra")) {
            QString v;
            ok = value(v);
            if (ok) {
                if (v == QLatin1String("linha"))
                    s.quebra = Quebra::Linha;
                else if (v == QLatin1String("pedido"))
                    s.quebra = Quebra::Pedido;
                else {
                    error = QStringLiteral("--quebra: use linha ou pedido");
                    return std::nullopt;
                }
            }
        } else if (opt == QLatin1String("--observacao")) {
            s.imprimirObservacao = true;
        } else if (opt == QLatin1String("--rastreabilidade")) {
            s.codRastreabilidade = true;
        } else if (opt == QLatin1String("--nome")) {
            ok = value(s.nomeRelatorio);
            cl.nomeGiven = true;
        } else if (opt == QLatin1String("--user")) {
            ok = value(cl.user);
            if (ok && cl.user.trimmed().isEmpty()) {
                error = QStringLiteral("--user: informe o nome do usuário");
                return std::nullopt;
            }
        } else if (opt == QLatin1String("--db")) {
            ok = pathOpt(cl.db);
        } else if (opt == QLatin1String("--pdf")) {
            ok = pathOpt(cl.pdf);
        } else if (opt == QLatin1String("--xlsx")) {
            ok = pathOpt(cl.xlsx);
        } else if (opt == QLatin1String("--xlsx-texto")) {
            ok = pathOpt(cl.xlsxTexto);
        } else if (opt == QLatin1String("--csv")) {
            ok = pathOpt(cl.csv);
        } else if (opt == QLatin1String("--print")) {
            cl.print = true;
        } else {
            error = QStringLiteral("opção desconhecida: %1 (veja --help)").arg(opt);
            return std::nullopt;
        }
        if (!ok)
            return std::nullopt;
    }

    // The form's rules, in the form's order: a ticked production order locks the analytic layout.
    s.layout = sintetico ? Layout::Sintetico : Layout::Analitico;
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
    if (!cl.nomeGiven)
        layoutChanged(s);
    if (cl.pdf.isEmpty() && cl.xlsx.isEmpty() && cl.xlsxTexto.isEmpty() && cl.csv.isEmpty() && !cl.print)
        cl.pdf = QStringLiteral("expedicao.pdf");
    return cl;
}

} // namespace shipping
