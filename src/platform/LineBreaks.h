#pragma once

#include <QString>

namespace kestrova
{

//! A message text with its lines, separated by carriage returns as the system separates them or
//! by line feeds as a server does, as the line breaks a window shows.
QString withLineBreaks(QString text);

} // namespace kestrova
