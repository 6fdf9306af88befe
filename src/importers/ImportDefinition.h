#pragma once

#include "importers/ImportRequest.h"

namespace kestrova::importers
{

//! Creates the definition of the request through the creation driver (gDBSCreateKind becomes
//! the request's kind); true when created. A creation that fails leaves no value list behind.
bool createDefinition(const ImportRequest &request);

} // namespace kestrova::importers
