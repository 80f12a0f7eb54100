#include "services/registry/namespace_settings.h"

#include <QSettings>
#include <QtGlobal>

namespace korva::services {

NamespaceSettings NamespaceSettings::defaults()
{
    NamespaceSettings s;
    s.service = QStringLiteral("http://tempuri.org/");
    s.dataContractBase = QStringLiteral("http://schemas.datacontract.org");
    s.serializationBase = QStringLiteral("http://schemas.microsoft.com");
    s.ravex = QStringLiteral("http://ravex.example.com/sivirafull/Service.asmx");
    s.safeTrace = QStringLiteral("http://safetrace.example.com/");
    s.pamCard = QStringLiteral("http://pamcard.example.com");
    return s;
}

NamespaceSettings NamespaceSettings::load()
{
    NamespaceSettings s = defaults();
    struct Item {
        QString *value;
        const char *key;
        const char *env;
    } items[] = {
        {&s.service, "service", "KORVA_NS_SERVICE"},
        {&s.dataContractBase, "datacontract", "KORVA_NS_DATACONTRACT"},
        {&s.serializationBase, "serialization", "KORVA_NS_SERIALIZATION"},
        {&s.ravex, "ravex", "KORVA_NS_RAVEX"},
        {&s.safeTrace, "safetrace", "KORVA_NS_SAFETRACE"},
        {&s.pamCard, "pamcard", "KORVA_NS_PAMCARD"},
    };
    const QString file = qEnvironmentVariable("KORVA_CONTRACTS_CONFIG");
    if (!file.isEmpty()) {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("namespaces"));
        for (auto &it : items) {
            const QString v = ini.value(QString::fromLatin1(it.key)).toString();
            if (!v.isEmpty())
                *it.value = v;
        }
    }
    for (auto &it : items) {
        const QString v = qEnvironmentVariable(it.env);
        if (!v.isEmpty())
            *it.value = v;
    }
    return s;
}

bool NamespaceSettings::expand(const QString &text, QString *out, QString *error) const
{
    if (text == QLatin1String("arrays")) {
        *out = arrays();
        return true;
    }
    if (text == QLatin1String("message")) {
        *out = message();
        return true;
    }
    if (text == QLatin1String("service")) {
        *out = service;
        return true;
    }
    if (text.startsWith(QLatin1String("dc:"))) {
        *out = dataContract(text.mid(3));
        return true;
    }
    QString result;
    int i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('{')) {
            const int close = text.indexOf(QLatin1Char('}'), i);
            if (close < 0) {
                *error = QStringLiteral("unterminated variable in \"%1\"").arg(text);
                return false;
            }
            const QString var = text.mid(i + 1, close - i - 1);
            if (var == QLatin1String("service")) result += service;
            else if (var == QLatin1String("dc")) result += dataContractBase;
            else if (var == QLatin1String("ser")) result += serializationBase;
            else if (var == QLatin1String("ravex")) result += ravex;
            else if (var == QLatin1String("safetrace")) result += safeTrace;
            else if (var == QLatin1String("pamcard")) result += pamCard;
            else {
                *error = QStringLiteral("unknown namespace variable {%1}").arg(var);
                return false;
            }
            i = close + 1;
        } else {
            result += text[i++];
        }
    }
    *out = result;
    return true;
}

}  // namespace korva::services
