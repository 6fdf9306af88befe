#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova
{

//! The text of a file that a person wrote: UTF-8 when the bytes are valid UTF-8 (a byte order
//! mark is dropped), else the Windows code page such files were written in (Windows-1252).
QString decodeText(const QByteArray &bytes);

} // namespace kestrova
