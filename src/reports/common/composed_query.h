#pragma once
// An SQL text as a report composes it: its lines and its typed bind parameters. User input
// reaches the database only as a parameter, never pasted into the text.

#include "db/driver.h"
#include "db/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace db { class Query; }

namespace reports {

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

// Adds a parameter, or replaces the one of the same name (case-insensitive) in its place.
void bind(ComposedQuery &q, Binding b);

// Closes the query, sets its text and binds every parameter with its declared type.
void bindComposed(db::Query &q, const ComposedQuery &c);

} // namespace reports
