#pragma once
// Turns the filter state into the report's SQL texts and their parameters.

#include "db/driver.h"
#include "db/value.h"
#include "reports/shipping/filter_state.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace shipping {

// One parameter of a composed text: its name (without the colon), declared type and value.
struct Binding {
    QString name;
    db::FieldType type = db::FieldType::Unknown;
    db::Value value;
};

struct ComposedQuery {
    QStringList sql;
    std::vector<Binding> params;
    QHash<QString, size_t> index;   // upper-cased name -> position in params (kept by bind)

    const Binding *find(const QString &name) const;   // case-insensitive
    QString text() const { return sql.join(QLatin1Char('\n')); }
};

// What one run sends to the database and what the layouts need to know about it.
struct RunPlan {
    BaseText base = BaseText::Analitico;
    Layout layout = Layout::Analitico;
    ComposedQuery main;      // Q_Expedicao
    ComposedQuery summary;   // Q_ResumoAbate
    bool orderDetail = false;     // synthetic with the order row ticked: detail columns and region
    bool manifestNotes = false;   // synthetic with the manifest row ticked and the order row not
};

// Lines of an SQL resource (":/shipping/sql/<name>.sql"), split at line feeds, blanks kept.
QStringList sqlLines(const QString &name);
QString sqlText(const QString &name);

// Composes both texts for the state as it stands. The caller applies the layout choice first
// (aplicaEscolhaLayout), exactly as a run does.
RunPlan composeRun(const FilterState &s);

// The slaughter-lot summary alone (AbreResumoAbate's text).
ComposedQuery composeResumoAbate(const FilterState &s);

} // namespace shipping
