#pragma once

// What the creation driver asks of the importer of the current import request.

namespace kestrova::importers
{

//! Runs the importer of the current request on the definition just stored (gDBSId,
//! gDBSDirectory); false when it failed, after it has shown why.
bool runImporter();
//! After the new definition's default scenario exists: the model's permitted values when the
//! request asks for them. A failure is shown and leaves the definition as it was.
void afterDefaultScenario();

} // namespace kestrova::importers
