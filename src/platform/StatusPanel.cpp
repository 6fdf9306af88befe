#include "platform/StatusPanel.h"

#include "platform/MessageDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>

namespace kestrova
{

namespace
{

//! The lines a panel always may take before it scrolls.
constexpr int LeastLines = 3;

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
    if (height() != before && window != this && window->isVisible() && window->layout() != nullptr) {
        // At once, not when the events come round: a run's last text comes before the window
        // answers any, and the window is moved by the size it takes.
        if (QWidget *bar = parentWidget()) {
            QEvent request(QEvent::LayoutRequest);
            QCoreApplication::sendEvent(bar, &request);
        }
        window->layout()->activate();
        keepOnScreen(*window);
    }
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
        room = std::max(room, std::min(screenRoom(*window).height() - besides, screenRoom(*window).height() / 2));
    }
    setFixedHeight(std::min(needed, room) + 2 * frameWidth());
}

} // namespace kestrova
