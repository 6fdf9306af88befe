#pragma once

#include "generation/RunState.h"

//! The options a run copies at its start, read where the key checks make values as a run does.
namespace kestrova::modGenerateData
{

//! The options a run copies at its start, as the options window stored them; left as they are
//! where none are stored.
void ReadRunOptions(RunOptions &options);

} // namespace kestrova::modGenerateData
