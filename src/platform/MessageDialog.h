#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>

class QLabel;
class QScrollArea;

namespace kestrova
{

//! Sizes a window whose text scrolls in area so that the window, its frame and its buttons lie on
//! the available part of the screen it is on: the text wraps at a readable width, a word wider
//! than the screen and a text taller than it scroll inside the area. The window is at least as
//! large as least where that fits.
void fitToScreen(QWidget &window, QScrollArea &area, QSize least = {});

//! The room a window has on the available part of its screen, less its frame.
QSize screenRoom(const QWidget &window);

//! Moves a shown window, frame and all, onto the available part of its screen.
void keepOnScreen(QWidget &window);

//! The text with a place to break each word wider than a readable line of the window's screen,
//! as label would draw it: a label wraps at blanks only, and a long name or value would otherwise
//! be read by scrolling sideways.
QString fBreakableText(const QWidget &window, const QLabel &label, const QString &text);

//! The text as given to fBreakableText.
QString fWithoutBreaks(QString text);

//! The Ui service's message box: an icon, the text in a scrolling area and the standard buttons,
//! sized by fitToScreen. A word wider than a readable line breaks where the line ends. Esc and the frame's close answer
//! as the box's Cancel, No or only button would, and do nothing when it has none of them.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(QMessageBox::Icon icon, const QString &title, const QString &text,
                  QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
                  QWidget *parent = nullptr);

    //! The text as given, without the places made to break its long words.
    QString text() const;
    QMessageBox::Icon icon() const { return m_icon; }
    QAbstractButton *button(QDialogButtonBox::StandardButton which) const;
    //! The button that closed the box; NoButton while none has.
    QDialogButtonBox::StandardButton clickedButton() const { return m_clicked; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAbstractButton *escapeButton() const;

    QMessageBox::Icon m_icon;
    QString m_original;
    QLabel *m_text = nullptr;
    QScrollArea *m_area = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QDialogButtonBox::StandardButton m_clicked = QDialogButtonBox::NoButton;
};

} // namespace kestrova
