#pragma once

#include <QString>

class QFile;

namespace kestrova
{

//! What a path names when something is there that is no regular file: "a folder", "a named
//! pipe", "a socket", "a device"; empty for a regular file and for a path with nothing at it.
QString notAFileKind(const QString &path);

//! "'<path>' is a folder, not a file." for a path that names something other than a regular
//! file; empty otherwise.
QString notAFileText(const QString &path);

//! Opens the file (its name set) for reading when it is a regular file. Anything else is refused
//! without waiting: a named pipe would otherwise block until some process writes to it. False
//! with refusal set to notAFileText when it is no regular file; false with an empty refusal when
//! it does not open (missing, no permission).
bool openRegularFile(QFile &file, QString *refusal = nullptr);

//! Whether this process holds the file open (a database connected to it, say). Removing such a
//! file takes only its name: what is written through the open handle then goes nowhere that
//! anyone can read.
bool isOpenInThisProcess(const QString &path);

} // namespace kestrova
