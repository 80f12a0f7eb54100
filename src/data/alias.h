#pragma once
// The alias the product's queries name: the data module's database component answers to it.

#include <QString>

namespace data {

inline QString hostAlias()
{
    return QStringLiteral("Data_Base");
}

} // namespace data
