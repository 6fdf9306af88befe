#pragma once

#include <QApplication>

#include <exception>

namespace kestrova
{

//! The program's application object. Its last resort: an error that escapes any slot or event
//! handler is shown as the unexpected-error message headed by the window's own first line, naming
//! the control whose handler failed, and the window goes on; no error ends the program.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    //! What the last resort does with an error that escaped receiver's handler: shows it.
    virtual void errorEscaped(QObject *receiver, const std::exception &e);
};

} // namespace kestrova
