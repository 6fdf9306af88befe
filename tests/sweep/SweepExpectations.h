#pragma once

// What the sweep expects of each state: the unexpected errors it may show, the windows it must
// reach and the controls of them it cannot press. Kept apart from the sweep so that a change of
// the program that adds a message or a window changes only these tables.

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrova::test
{

//! An unexpected error a state may show: window/control of the press and the whole message, in
//! which <port> stands for the closed port the sweep's connections lead to; for the states whose
//! name begins with the first text, every state when it is empty.
struct ExpectedError {
    QString state;
    QString where;
    QString text;
};

//! A control of a window a state reaches that the sweep cannot press there, with the reason; for
//! the states whose name begins with the first text, every state when it is empty.
struct Unreached {
    QString state;
    QString where;
    QString reason;
};

const QList<ExpectedError> &expectedErrors();
const QList<Unreached> &unreachedControls();

//! The windows that open with no definition, then with one, with a scenario and with an insert
//! scenario.
extern const QStringList NoDefinitionWindows;
extern const QStringList DefinitionWindows;
extern const QStringList ScenarioWindows;
extern const QStringList InsertWindows;

} // namespace kestrova::test
