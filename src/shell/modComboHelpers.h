#pragma once

#include <QString>

class QComboBox;

//! Lists shown in combo boxes of several dialogs.
namespace kestrova::modComboHelpers
{

//! Appends the target DBMS names for a purpose ("All", "DeleteSQL" or "CreateLoadFile") to the
//! list, without clearing it or selecting an entry; any other purpose adds nothing.
void FillDBMSCombo(QComboBox &combo, const QString &purpose);

} // namespace kestrova::modComboHelpers
