#pragma once
// Namespaces of the outside parties and the service addresses. Each has a default and can be
// overridden, first by an INI file named in KORVA_CONTRACTS_CONFIG (sections [namespaces] and
// [endpoints]), then by the environment (KORVA_NS_SERVICE, KORVA_NS_DATACONTRACT,
// KORVA_NS_SERIALIZATION, KORVA_NS_RAVEX, KORVA_NS_SAFETRACE, KORVA_NS_PAMCARD and
// KORVA_ENDPOINT_<Unit>_<Interface>). Values are checked when they are read; a value of the wrong
// shape is kept out of every namespace, SOAP action and address built from it.

#include <QMap>
#include <QString>

namespace korva::services {

struct NamespaceSettings {
    QString service;            // service namespace (path "/")
    QString dataContractBase;   // data-contract namespaces: base + "/2004/07/" + dotted name
    QString serializationBase;  // arrays: base + "/2003/10/Serialization/Arrays"; message: base + "/Message"
    QString ravex;              // Ravex address (path "/sivirafull/Service.asmx")
    QString safeTrace;          // SafeTrace namespace (path "/")
    QString pamCard;            // PamCard namespace (no path)
    QMap<QString, QString> endpoints;  // "Unit.Interface" -> service address, where set
    // Values that failed their check: variable ("service", "dc", ..., or "endpoint:Unit.Interface")
    // -> a message naming the setting, where it came from and what is wrong.
    QMap<QString, QString> problems;

    static NamespaceSettings defaults();
    // Defaults overridden by the configuration file and the environment, each value checked.
    static NamespaceSettings load();

    QString arrays() const { return serializationBase + QStringLiteral("/2003/10/Serialization/Arrays"); }
    QString message() const { return serializationBase + QStringLiteral("/Message"); }
    QString dataContract(const QString &dotted) const { return dataContractBase + QStringLiteral("/2004/07/") + dotted; }

    // Expands a catalogue namespace text: "{service}", "{dc}", "{ser}", "{ravex}", "{safetrace}",
    // "{pamcard}" variables, the short forms "dc:Dotted.Name", "arrays", "message" and "service".
    // Returns false (with a message) on an unknown variable or one whose setting failed its check.
    bool expand(const QString &text, QString *out, QString *error) const;

    // The address a WSDL gives the service port of one interface: the [endpoints] setting
    // "Unit.Interface", else the placeholder https://endpoint.invalid/Unit/Interface (the .invalid
    // domain never resolves, so nothing is sent anywhere until an address is configured).
    bool endpoint(const QString &unit, const QString &interfaceName, QString *out, QString *error) const;
    static QString placeholderEndpoint(const QString &unit, const QString &interfaceName);

    // Shapes a value must have; the empty text when it has it, else what is wrong.
    enum class Shape { RootPath, NoPath, BaseWithoutTrailingSlash, RavexPath, Endpoint };
    static QString checkValue(const QString &value, Shape shape);
};

}  // namespace korva::services
