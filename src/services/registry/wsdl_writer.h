#pragma once
// WSDL 1.1 description of one registered interface, built from the registries.

#include "services/registry/invoke_registry.h"
#include "services/registry/type_registry.h"

#include <QByteArray>

namespace korva::services {

QByteArray writeWsdl(const InterfaceEntry &entry, const RemotableRegistry &types = RemClassRegistry());

}  // namespace korva::services
