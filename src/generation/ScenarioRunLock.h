#pragma once

#include "generation/RunState.h"
#include "platform/RegularFile.h"

#include <memory>

//! One run of a scenario at a time. Two runs of one scenario (two program windows on one program
//! folder) would each put its staging database in the other's place and remove the other's files
//! at its end; the second is told instead, before it writes anything.
namespace kestrova::scenarioRunLock
{

//! Takes the current scenario (its folder, gTSODirectory) for this run while `held` lives, and
//! removes what runs of it that were stopped on the way left there. False, after the message and
//! the window told why the run did not start, when another run holds it, or when something that
//! is no file stands where its lock is kept.
//! A scenario without a folder, or one whose folder takes no file (read-only), runs without
//! the lock: nothing of the run is kept there then.
bool fTakeScenario(modGenerateData::RunWindow &window, std::unique_ptr<HeldLock> &held);

} // namespace kestrova::scenarioRunLock
