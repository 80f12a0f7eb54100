// Field and parameter values of the query component.
#include "db/format.h"
#include "db/query.h"
#include "db/value_convert.h"

namespace db {

// Null passes through whatever the target type is, and a value already of the matching kind comes
// back as it is. Float and BCD share the double form, String and Memo the text form. A failed
// conversion leaves as a DatabaseError with the same message, the type that Param::setDataType()
// catches.
Value convertValue(const Value &v, FieldType type)
{
    if (v.isNull())
        return v;
    try {
        switch (type) {
        case FieldType::String:
        case FieldType::Memo:
            return v.type() == Value::Type::Text ? v : Value::text(v.toText());
        case FieldType::Integer:
            return v.type() == Value::Type::Integer ? v : Value::integer(v.toInt());
        case FieldType::Float:
        case FieldType::BCD:
            return v.type() == Value::Type::Float ? v : Value::floating(v.toDouble());
        case FieldType::Date:
        case FieldType::DateTime:
            return v.type() == Value::Type::DateTime ? v : Value::dateTime(v.toDateTime());
        case FieldType::Blob:
            return v.type() == Value::Type::Blob ? v : Value::blob(v.toBlob());
        case FieldType::Unknown:
            return v;
        }
    } catch (const ConversionError &e) {
        throw DatabaseError(e.message());
    }
    return v;
}

QString Field::asString() const
{
    return value_->toText();
}

double Field::asFloat() const
{
    try {
        return value_->toDouble();
    } catch (const ConversionError &e) {
        throw DatabaseError(e.message());
    }
}

qint64 Field::asInteger() const
{
    try {
        return value_->toInt();
    } catch (const ConversionError &e) {
        throw DatabaseError(e.message());
    }
}

double Field::asDateTime() const
{
    try {
        return value_->toDateTime();
    } catch (const ConversionError &e) {
        throw DatabaseError(e.message());
    }
}

QString Field::displayText() const
{
    // Null is empty text before the pattern is looked at, so a zero section is not applied to it.
    if (value_->isNull())
        return QString();
    // The pattern counts for numeric and date types; other types fall through to the plain forms
    // below.
    if (!format_.isEmpty()) {
        switch (type_) {
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::BCD:
            return formatFloat(format_, asFloat());
        case FieldType::Date:
        case FieldType::DateTime:
            return formatDateTime(format_, asDateTime());
        default:
            break;
        }
    }
    // Without a pattern a Date field shows its day in the short form; a DateTime field goes on to
    // asString().
    if (type_ == FieldType::Date && value_->type() == Value::Type::DateTime)
        return formatDateTime(FormatSettings::current().shortDateFormat, value_->toDateTime());
    return asString();
}

void Field::setValue(const Value &v)
{
    // The owner holds the edited row. The value is converted before it is handed over, so a failed
    // conversion leaves that row as it was.
    if (!owner_ || !owner_->editing())
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    owner_->setEditValue(index_, convertValue(v, type_));
}

void Param::setDataType(FieldType t)
{
    type_ = t;
    if (!bound_ || value_.isNull())
        return;
    // A value that cannot take the new type is dropped and the parameter becomes unbound; the call
    // itself does not fail.
    try {
        value_ = convertValue(value_, t);
    } catch (const DatabaseError &) {
        value_ = Value();
        bound_ = false;
    }
}

void Param::setValue(const Value &v)
{
    value_ = convertValue(v, type_);
    // An untyped parameter takes its type from its first non-null value, and later values are
    // converted to that type. Null leaves the type open.
    if (type_ == FieldType::Unknown) {
        switch (v.type()) {
        case Value::Type::Integer: type_ = FieldType::Integer; break;
        case Value::Type::Float: type_ = FieldType::Float; break;
        case Value::Type::Text: type_ = FieldType::String; break;
        case Value::Type::DateTime: type_ = FieldType::DateTime; break;
        case Value::Type::Blob: type_ = FieldType::Blob; break;
        case Value::Type::Null: break;
        }
    }
    bound_ = true;
}

} // namespace db
