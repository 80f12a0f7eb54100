#pragma once
// The contract catalogue loaded at library load: every contract unit registers its interfaces and
// types, in registration order, from a static start-up object; unloading releases them.

#include "services/registry/catalogue.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace korva::services {

const std::vector<std::unique_ptr<UnitCatalogue>> &loadedUnits();
const UnitCatalogue *loadedUnit(const QString &name);
const NamespaceSettings &loadedSettings();
// Messages of units that could not be loaded (empty after a good load).
QStringList loadErrors();

// Load and release; the start-up object calls them. Loading twice without release is a no-op.
void loadCatalogue();
void releaseCatalogue();

}  // namespace korva::services
