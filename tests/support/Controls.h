#pragma once

#include <QAbstractButton>
#include <QString>
#include <QTest>
#include <QWidget>

namespace kestrova::test
{

//! The control of the form with that objectName; the test stops at once when there is none.
template <typename T> T *control(QWidget &form, const QString &name)
{
    T *found = form.findChild<T *>(name);
    if (found == nullptr) {
        qFatal("no control %s", qPrintable(name));
    }
    return found;
}

//! Types a text key by key, as a keyboard does; a letter beyond ASCII comes as the text of its key.
inline void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

//! Closes a window as a user does: "click on Close" (which takes the focus), "Alt+C" (which
//! does not) or "title bar"; the window's Close button is cmdClose.
inline void closeWindowBy(QWidget &window, const QString &way)
{
    auto *close = control<QAbstractButton>(window, QStringLiteral("cmdClose"));
    if (way == QLatin1String("click on Close")) {
        QTest::mouseClick(close, Qt::LeftButton);
    } else if (way == QLatin1String("Alt+C")) {
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        // The key presses the button, which clicks once it comes up again.
        QTRY_VERIFY(!close->isDown());
    } else {
        window.close();
    }
}

} // namespace kestrova::test
