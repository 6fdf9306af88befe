/*
 * Shows message boxes whose default button the caller picks. The choice reaches the box only when
 * the running Ui service also implements DefaultButtonBoxes. firstAnswer gives the answer of a
 * box's first button.
 */
#include "platform/DefaultButton.h"

namespace kestrova
{

MsgAnswer firstAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
        return MsgAnswer::OK;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    case MsgButtons::YesNoCancel:
    case MsgButtons::YesNo:
        return MsgAnswer::Yes;
    case MsgButtons::RetryCancel:
        return MsgAnswer::Retry;
    }
    return MsgAnswer::OK;
}

MsgAnswer msgBoxWithDefault(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                            MsgAnswer defaultAnswer)
{
    if (auto *boxes = dynamic_cast<DefaultButtonBoxes *>(&UiService::instance())) {
        return boxes->msgBoxWithDefault(text, buttons, icon, title, defaultAnswer);
    }
    // Any other service ignores defaultAnswer, so its box keeps its own default button.
    return UiService::instance().msgBox(text, buttons, icon, title);
}

} // namespace kestrova
