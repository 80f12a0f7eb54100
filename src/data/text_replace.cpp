/*
 * Replaces a marker text by another, in one string or in each line of a list.
 */
#include "data/helpers.h"

namespace data {

QString SubstituiTexto(const QString &texto, const QString &marca, const QString &novo)
{
    // An empty marker would be found at the same position forever, and the loop below would not
    // end.
    if (marca.isEmpty())
        return texto;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(marca, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out += QStringView(texto).mid(from, at - from);
        out += novo;
        from = at + marca.size();
    }
    out += QStringView(texto).mid(from);
    return out;
}

void SubstituiNasLinhas(QStringList &linhas, const QString &marca, const QString &novo)
{
    for (QString &linha : linhas)
        linha = SubstituiTexto(linha, marca, novo);
}

} // namespace data
