#pragma once

namespace kestrova
{

//! Installs the windows' side of WindowEvents: the main window and the connection dialog answer
//! the work's events (the program and the form tests install it).
void installWindowEvents();

} // namespace kestrova
