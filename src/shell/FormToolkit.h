#pragma once

#include "shell/modKestrova.h"

#include <QObject>
#include <QString>

#include <concepts>
#include <functional>
#include <initializer_list>
#include <type_traits>

class QAbstractButton;
class QDateTimeEdit;
class QIcon;
class QLabel;
class QPushButton;
class QKeyEvent;
class QLineEdit;

namespace kestrova
{

//! The first line of the unexpected-error message for an error that escapes a handler of a window's
//! control: the window's own first line (its "unexpectedErrorLine" property, else one that names the
//! window by its caption) and the control whose handler failed.
QString escapedErrorLine(const QObject *control);

//! Shows an error that escaped a handler of the control as the unexpected-error message headed by
//! escapedErrorLine; the window goes on.
void showEscapedError(const QObject *control, const std::exception &e);

//! Connects a signal to a slot of a form (a member function or a callable) that runs through the
//! one error path: an error the slot lets out is shown as an unexpected error headed by firstLine
//! (without one, by the window's own first line naming the sender), and the window goes on. The
//! slot takes as many of the signal's arguments as it declares.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Receiver *receiver, Slot slot,
                                       const QString &firstLine = {})
{
    auto run = [ sender, receiver, slot, firstLine ](auto &&...args) requires(
        std::is_member_function_pointer_v<Slot> ? std::invocable<Slot, Receiver *, decltype(args)...>
                                                : std::invocable<Slot, decltype(args)...>)
    {
        modKestrova::runShowingErrors(firstLine.isEmpty() ? escapedErrorLine(sender) : firstLine, [&] {
            if constexpr (std::is_member_function_pointer_v<Slot>) {
                std::invoke(slot, receiver, std::forward<decltype(args)>(args)...);
            } else {
                // A callable slot has the receiver only as the connection's context.
                static_cast<void>(receiver);
                std::invoke(slot, std::forward<decltype(args)>(args)...);
            }
        });
    };
    return QObject::connect(sender, signal, receiver, std::move(run));
}

} // namespace kestrova

//! Small behaviours that many forms give their text boxes, each built once.
namespace kestrova::FormToolkit
{

//! Tells a number box which kind of number it takes now ("Integer", "Decimal", ...); an empty
//! text means the box takes any text at the moment.
using NumberKind = std::function<QString()>;
//! The kind of a box that takes a floating number: a Double's keys and an exponent's (1e20, 3.4E+38).
inline const QString FloatingKind = QStringLiteral("Floating");

//! Whether a key press reaches a number box of the given kind: keys that edit, move or use the
//! clipboard always do; a typed character only when the numeric key check lets it through.
bool numberKeyPasses(const QKeyEvent &key, const QString &kind);

//! Whether a whole text (a paste or a drop) holds only what typing could have put in the box.
bool numberTextPasses(const QString &text, const QString &kind);

//! The box offers its whole text for typing over when it takes the focus, by keyboard or by a
//! click: the click's own cursor placing does not undo the selection.
void selectOnFocus(QLineEdit *box);
void selectOnFocus(std::initializer_list<QLineEdit *> boxes);

//! The box takes only numbers of its kind, typed or pasted.
void numberOnly(QLineEdit *box, NumberKind kind);
void numberOnly(std::initializer_list<QLineEdit *> boxes, const QString &kind = QStringLiteral("Integer"));

//! A label whose text wraps keeps the height its lines need at every width it is given.
void keepWrappedTextWhole(QLabel *label);

//! The box is wide enough to show as many digits as it takes.
void fitDigits(QLineEdit *box);

//! Shows a stored text whole: the box's length limit is for what the user types, so it grows to
//! a longer text shown and goes back to its own for a shorter one.
void showWhole(QLineEdit *box, const QString &text);

//! A click into a part of the picker's date or time (day, month, year, hour, ...) selects that
//! part, so that typing replaces it instead of being refused.
void typeOverSections(QDateTimeEdit *picker);
void typeOverSections(std::initializer_list<QDateTimeEdit *> pickers);

//! A command button and the picture beside it that does the same: the picture goes onto the
//! button (its caption keeps room for it), so the dialog shows one button per action.
void pictureOnButton(QPushButton *button, QAbstractButton *picture, const QIcon &icon);

} // namespace kestrova::FormToolkit
