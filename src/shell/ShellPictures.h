#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

//! The pictures of the shell's windows, drawn in code so that no image files are needed.
namespace kestrova::shellPictures
{

//! The product picture of the splash window and the about box.
QPixmap productPicture(int size);
//! The small close picture of the about box and the technical-support window.
QIcon closePicture();
//! The picture of a toolbar button.
QIcon toolIcon(const QString &toolId);
//! The picture of a scenario list item (large and small).
QIcon scenarioIcon();

} // namespace kestrova::shellPictures
