#pragma once
// Turns the filter state into the report's SQL texts and their parameters.

#include "reports/common/composed_query.h"
#include "reports/shipping/filter_state.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace shipping {

// A composed text and its typed parameters (reports/common).
using reports::Binding;
using reports::ComposedQuery;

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
