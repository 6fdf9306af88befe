#include "platform/StatusPanel.h"

#include "platform/MessageDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace kestrova
{

namespace
{

//! The lines a panel always may take before it scrolls.
constexpr int LeastLines = 3;

//! How long after the panel grew the window's resizes are its growing (milliseconds).
constexpr qint64 GrowingTime = 1000;

} // namespace

StatusPanel::StatusPanel(QWidget *parent) : QScrollArea(parent), m_label(new QLabel)
{
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A list the user reads may be copied too.
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    // The status bar's own colour shows through.
    viewport()->setAutoFillBackground(false);
    m_label->setAutoFillBackground(false);
    setWidget(m_label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fit();
}

void StatusPanel::setText(const QString &text)
{
    m_label->setText(text);
    const int before = height();
    fit();
    QWidget *window = this->window();
    if (height() <= before || window == this || !window->isVisible()) {
        return;
    }
    // The window grows by the panel once its layouts have heard of it, which may take more than
    // one round of events, and the window manager places it after that: each resize of the window
    // that follows is kept on the screen, for a moment.
    if (QWidget *bar = parentWidget(); bar != nullptr && window->layout() != nullptr) {
        // At once where the layouts can: a run's last text comes before the window answers any
        // event.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(bar, &request);
        window->layout()->activate();
        keepOnScreen(*window);
    }
    if (!m_watching) {
        window->installEventFilter(this);
        m_watching = true;
    }
    m_grown.start();
    QTimer::singleShot(0, this, [this] {
        if (QWidget *top = this->window(); top != this) {
            keepOnScreen(*top);
        }
    });
}

bool StatusPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Resize && m_grown.isValid() &&
        m_grown.elapsed() < GrowingTime) {
        keepOnScreen(*window());
    }
    return QScrollArea::eventFilter(watched, event);
}

void StatusPanel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (event->oldSize().width() != event->size().width()) {
        fit();
    }
}

void StatusPanel::fit()
{
    const int lineHeight = m_label->fontMetrics().lineSpacing();
    const int margins = m_label->contentsMargins().top() + m_label->contentsMargins().bottom();
    const int width = std::max(viewport()->width(), 1);
    const int needed = std::max(m_label->heightForWidth(width), lineHeight + margins);
    // The room the screen leaves the window, less what the window needs beside this panel.
    int room = LeastLines * lineHeight + margins;
    if (const QWidget *window = this->window(); window != this) {
        const int besides = window->height() - height();
        room = std::max(room, std::min(screenRoom(*window).height() - besides, screenRoom(*window).height() / 3));
    }
    setFixedHeight(std::min(needed, room) + 2 * frameWidth());
}

} // namespace kestrova
