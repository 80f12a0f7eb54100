#pragma once
// Namespaces of the outside parties. Each has a default and can be overridden, first by an INI
// file named in KORVA_CONTRACTS_CONFIG (section [namespaces]), then by one environment variable
// per value (KORVA_NS_SERVICE, KORVA_NS_DATACONTRACT, KORVA_NS_SERIALIZATION, KORVA_NS_RAVEX,
// KORVA_NS_SAFETRACE, KORVA_NS_PAMCARD).

#include <QString>

namespace korva::services {

struct NamespaceSettings {
    QString service;            // service namespace (path "/")
    QString dataContractBase;   // data-contract namespaces: base + "/2004/07/" + dotted name
    QString serializationBase;  // arrays: base + "/2003/10/Serialization/Arrays"; message: base + "/Message"
    QString ravex;              // Ravex address (path "/sivirafull/Service.asmx")
    QString safeTrace;          // SafeTrace namespace (path "/")
    QString pamCard;            // PamCard namespace (no path)

    static NamespaceSettings defaults();
    // Defaults overridden by the configuration file and the environment.
    static NamespaceSettings load();

    QString arrays() const { return serializationBase + QStringLiteral("/2003/10/Serialization/Arrays"); }
    QString message() const { return serializationBase + QStringLiteral("/Message"); }
    QString dataContract(const QString &dotted) const { return dataContractBase + QStringLiteral("/2004/07/") + dotted; }

    // Expands a catalogue namespace text: "{service}", "{dc}", "{ser}", "{ravex}", "{safetrace}",
    // "{pamcard}" variables, the short forms "dc:Dotted.Name", "arrays", "message" and "service".
    // Returns false (with a message) on an unknown variable.
    bool expand(const QString &text, QString *out, QString *error) const;
};

}  // namespace korva::services
