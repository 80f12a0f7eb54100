/*
 * Works out the namespace and service addresses in use and expands texts that refer to them.
 * load() layers built-in defaults, then the configuration file, then environment variables, with
 * later ones winning, and checks only the final values. A bad value does not stop loading: it is
 * recorded in problems under its variable or endpoint key, and expand() and endpoint() fail when
 * that particular value is asked for.
 */
#include "services/registry/namespace_settings.h"

#include <QProcessEnvironment>
#include <QSettings>
#include <QUrl>
#include <QtGlobal>

namespace korva::services {

namespace {
const char kRavexPath[] = "/sivirafull/Service.asmx";
}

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

// Returns an empty string for a good value, otherwise a phrase that load() puts at the end of its
// message. The character scan runs before the URL parser so that the message can name the exact
// cause.
QString NamespaceSettings::checkValue(const QString &value, Shape shape)
{
    for (const QChar c : value) {
        // Control characters are tested before blanks, so a tab is reported as U+0009 rather than
        // as a blank.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
            return QStringLiteral("it holds the control character U+%1")
                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        if (c.isSpace())
            return QStringLiteral("it holds a blank");
        if (c.unicode() > 0x7F)
            return QStringLiteral("it holds a character outside ASCII");
    }
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (value.isEmpty() || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return QStringLiteral("it is not an http address");
    // Service addresses leave here, so a query is allowed for them and none of the path rules
    // below apply.
    if (shape == Shape::Endpoint)
        return url.hasFragment() ? QStringLiteral("a service address has no fragment") : QString();
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("a namespace here has no query or fragment");
    const QString path = url.path(QUrl::FullyEncoded);
    switch (shape) {
    // A host followed by a single slash passes RootPath and fails NoPath; the bare host does the
    // opposite.
    case Shape::RootPath:
        return path == QLatin1String("/") ? QString() : QStringLiteral("its path must be \"/\" (SOAP actions append to it)");
    case Shape::NoPath:
        return path.isEmpty() ? QString() : QStringLiteral("it must have no path");
    case Shape::BaseWithoutTrailingSlash:
        return path.endsWith(QLatin1Char('/')) ? QStringLiteral("it must not end in \"/\" (the namespaces append \"/...\" to it)")
                                               : QString();
    case Shape::RavexPath:
        return path == QLatin1String(kRavexPath)
                   ? QString()
                   : QStringLiteral("its path must be \"%1\"").arg(QLatin1String(kRavexPath));
    case Shape::Endpoint:
        break;
    }
    return QString();
}

NamespaceSettings NamespaceSettings::load()
{
    NamespaceSettings s = defaults();
    // value points into s, so writing through it changes the result directly. variable is the name
    // expand() uses, and the key under which sources and problems are kept.
    struct Item {
        QString *value;
        const char *key;
        const char *env;
        Shape shape;
        const char *variable;
    } items[] = {
        {&s.service, "service", "KORVA_NS_SERVICE", Shape::RootPath, "service"},
        {&s.dataContractBase, "datacontract", "KORVA_NS_DATACONTRACT", Shape::BaseWithoutTrailingSlash, "dc"},
        {&s.serializationBase, "serialization", "KORVA_NS_SERIALIZATION", Shape::BaseWithoutTrailingSlash, "ser"},
        {&s.ravex, "ravex", "KORVA_NS_RAVEX", Shape::RavexPath, "ravex"},
        {&s.safeTrace, "safetrace", "KORVA_NS_SAFETRACE", Shape::RootPath, "safetrace"},
        {&s.pamCard, "pamcard", "KORVA_NS_PAMCARD", Shape::NoPath, "pamcard"},
    };
    QMap<QString, QString> sources;  // variable -> where its value came from
    const QString file = qEnvironmentVariable("KORVA_CONTRACTS_CONFIG");
    if (!file.isEmpty()) {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("namespaces"));
        for (auto &it : items) {
            const QString v = ini.value(QString::fromLatin1(it.key)).toString();
            if (!v.isEmpty()) {
                *it.value = v;
                sources[QLatin1String(it.variable)] = QStringLiteral("%1 [namespaces] %2").arg(file, QLatin1String(it.key));
            }
        }
        ini.endGroup();
        ini.beginGroup(QStringLiteral("endpoints"));
        for (const QString &key : ini.childKeys()) {
            // Unlike an empty namespace entry, which leaves the default in place, an empty address
            // is stored, and the check below then records it as a problem. Keys need the form
            // Unit.Interface, as endpoint() builds them.
            s.endpoints[key] = ini.value(key).toString();
            sources[QStringLiteral("endpoint:") + key] = QStringLiteral("%1 [endpoints] %2").arg(file, key);
        }
        ini.endGroup();
    }
    for (auto &it : items) {
        const QString v = qEnvironmentVariable(it.env);
        if (!v.isEmpty()) {
            *it.value = v;
            sources[QLatin1String(it.variable)] = QLatin1String(it.env);
        }
    }
    const QString endpointPrefix = QStringLiteral("KORVA_ENDPOINT_");
    for (const QString &entry : QProcessEnvironment::systemEnvironment().keys()) {
        if (!entry.startsWith(endpointPrefix))
            continue;
        const QString rest = entry.mid(endpointPrefix.size());
        // Splitting at the last underscore lets a unit name contain underscores but not an
        // interface name: KORVA_ENDPOINT_My_Unit_ITrip becomes My_Unit.ITrip. Without an
        // underscore, or with nothing before it, the variable is ignored.
        const int sep = rest.lastIndexOf(QLatin1Char('_'));
        if (sep <= 0)
            continue;
        const QString key = rest.left(sep) + QLatin1Char('.') + rest.mid(sep + 1);
        s.endpoints[key] = qEnvironmentVariable(entry.toLocal8Bit().constData());
        sources[QStringLiteral("endpoint:") + key] = entry;
    }
    // Judged once all sources are merged, so a bad value in the file goes unreported when the
    // environment replaces it.
    for (const auto &it : items) {
        const QString problem = checkValue(*it.value, it.shape);
        // The texts are passed in one arg() call, which fills all places in a single pass; in
        // chained calls a percent sequence inside the value could be taken for a place marker.
        if (!problem.isEmpty())
            s.problems[QLatin1String(it.variable)] = QStringLiteral("namespace setting %1 (%2) \"%3\": %4")
                                                         .arg(QLatin1String(it.key), sources.value(QLatin1String(it.variable)),
                                                              *it.value, problem);
    }
    for (auto it = s.endpoints.cbegin(); it != s.endpoints.cend(); ++it) {
        const QString problem = checkValue(it.value(), Shape::Endpoint);
        if (!problem.isEmpty())
            s.problems[QStringLiteral("endpoint:") + it.key()] =
                QStringLiteral("service address %1 (%2) \"%3\": %4")
                    .arg(it.key(), sources.value(QStringLiteral("endpoint:") + it.key()), it.value(), problem);
    }
    return s;
}

// out is written only on success and error only on failure; both must be valid pointers. An
// address that was never configured is not a failure and yields the placeholder.
bool NamespaceSettings::endpoint(const QString &unit, const QString &interfaceName, QString *out, QString *error) const
{
    const QString key = unit + QLatin1Char('.') + interfaceName;
    if (problems.contains(QStringLiteral("endpoint:") + key)) {
        *error = problems.value(QStringLiteral("endpoint:") + key);
        return false;
    }
    *out = endpoints.value(key, placeholderEndpoint(unit, interfaceName));
    return true;
}

QString NamespaceSettings::placeholderEndpoint(const QString &unit, const QString &interfaceName)
{
    // The .invalid top-level domain is reserved and does not resolve, so an unconfigured service
    // cannot reach a real host.
    return QStringLiteral("https://endpoint.invalid/%1/%2").arg(unit, interfaceName);
}

// Takes a fixed word (arrays, message, service), the form dc:name, or free text with variables in
// braces: {dc}/Trip becomes the data contract base followed by /Trip. The first two forms write
// out before the check, so after a false result its content must not be used.
bool NamespaceSettings::expand(const QString &text, QString *out, QString *error) const
{
    auto usable = [&](const char *variable) {
        const QString problem = problems.value(QLatin1String(variable));
        if (!problem.isEmpty())
            *error = problem;
        return problem.isEmpty();
    };
    if (text == QLatin1String("arrays")) {
        *out = arrays();
        return usable("ser");
    }
    if (text == QLatin1String("message")) {
        *out = message();
        return usable("ser");
    }
    if (text == QLatin1String("service")) {
        *out = service;
        return usable("service");
    }
    if (text.startsWith(QLatin1String("dc:"))) {
        *out = dataContract(text.mid(3));
        return usable("dc");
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
            // In {dc}/Trip the closing brace is at 3, so mid(1, 2) takes dc and scanning resumes
            // at 4.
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
            // Checked per variable used, so a bad setting blocks only the texts that mention it.
            if (!usable(var.toLatin1().constData()))
                return false;
            i = close + 1;
        } else {
            result += text[i++];
        }
    }
    *out = result;
    return true;
}

}  // namespace korva::services
