#pragma once

#include <QElapsedTimer>
#include <QScrollArea>

class QLabel;

namespace kestrova
{

//! A status bar's text panel that a long text cannot push off the screen: the text wraps, and the
//! panel grows with it up to a third of the screen, as far as the screen leaves the window room (at
//! least a few lines), then scrolls. A short text takes one line. The text is the label's, which
//! the panel holds.
class StatusPanel : public QScrollArea
{
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    //! Shows the text and sizes the panel for it, moving the window onto its screen if it grew off it.
    void setText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Takes the height the text needs at the panel's width, up to the room there is.
    void fit();

    QLabel *m_label = nullptr;
    bool m_watching = false;
    //! Since the panel last grew the window.
    QElapsedTimer m_grown;
};

} // namespace kestrova
