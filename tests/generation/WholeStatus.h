#pragma once

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QWidget>

namespace kestrova::test
{

//! Whether the run window's status panel (sbrPanel1) can be read whole on the window's screen:
//! the window lies on the screen, every line of the text is laid out, and each either shows in the
//! window or is brought into view by a scroll bar that shows. Empty when it can; else why not.
inline QString fStatusNotReadWhole(QWidget &form)
{
    auto *panel = form.findChild<QLabel *>(QStringLiteral("sbrPanel1"));
    if (panel == nullptr || !panel->isVisible()) {
        return QStringLiteral("the panel does not show");
    }
    const QRect screen = form.screen()->availableGeometry();
    if (form.frameGeometry().height() > screen.height() || form.frameGeometry().width() > screen.width()) {
        return QStringLiteral("the window is larger than the screen: %1 x %2 on %3 x %4")
            .arg(form.frameGeometry().width())
            .arg(form.frameGeometry().height())
            .arg(screen.width())
            .arg(screen.height());
    }
    if (!screen.contains(form.frameGeometry())) {
        return QStringLiteral("the window runs off the screen");
    }
    if (panel->height() < panel->heightForWidth(panel->width())) {
        return QStringLiteral("the text needs %1 pixels and has %2")
            .arg(panel->heightForWidth(panel->width()))
            .arg(panel->height());
    }
    // What of the panel the window shows: all of it, or the part its scroll area shows.
    QWidget *shown = panel;
    auto *area = qobject_cast<QScrollArea *>(panel->parentWidget() ? panel->parentWidget()->parentWidget() : nullptr);
    if (area != nullptr) {
        shown = area->viewport();
        const int hidden = panel->height() - area->viewport()->height();
        if (hidden > 0 && (!area->verticalScrollBar()->isVisible() || area->verticalScrollBar()->maximum() < hidden)) {
            return QStringLiteral("%1 pixels of the text are out of the box, with no scroll bar to reach them")
                .arg(hidden);
        }
    }
    const QRect inWindow(shown->mapTo(&form, QPoint(0, 0)), shown->size());
    if (!form.rect().contains(inWindow)) {
        return QStringLiteral("the text lies beyond the window's edge");
    }
    return {};
}

} // namespace kestrova::test
