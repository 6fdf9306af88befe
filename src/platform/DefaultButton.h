#pragma once

#include "platform/UiService.h"

namespace kestrova
{

//! A Ui service whose message boxes can take another button than their first one as the default,
//! the one Return takes.
class DefaultButtonBoxes
{
public:
    virtual ~DefaultButtonBoxes() = default;
    virtual MsgAnswer msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                                        MsgAnswer defaultAnswer) = 0;
};

//! A message box whose default button answers defaultAnswer rather than being the first one: for a
//! question whose first answer would undo what the user made. A service that shows no buttons
//! answers as its msgBox does.
MsgAnswer msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                            MsgAnswer defaultAnswer);

//! The answer of a box's first button, its default one unless the caller names another.
MsgAnswer firstAnswer(MsgButtons buttons);

} // namespace kestrova
