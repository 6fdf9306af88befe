#include "platform/MessageDialog.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace kestrova
{

namespace
{

QScreen *screenOf(const QWidget &window)
{
    if (QScreen *screen = window.screen()) {
        return screen;
    }
    return QGuiApplication::primaryScreen();
}

//! What the window manager adds around a window: known once the window or its parent has been
//! framed, else a usual title bar and border.
QSize frameAllowance(const QWidget &window)
{
    QSize frame(16, 40);
    frame = frame.expandedTo(window.frameGeometry().size() - window.geometry().size());
    if (const QWidget *parent = window.parentWidget()) {
        const QWidget *top = parent->window();
        frame = frame.expandedTo(top->frameGeometry().size() - top->geometry().size());
    }
    return frame;
}

//! A width that reads well: half the screen, and no less than a usual box.
int readableWidth(const QSize &room)
{
    constexpr int usualBox = 480;
    return std::max(usualBox, room.width() / 2);
}

//! Where a label may break a word that it would otherwise carry whole past its edge.
constexpr QChar BreakHere(0x200B);

//! The text with a place to break after each letter of every word wider than width: a label wraps
//! at blanks only, and a long name or value would run past the box, to be read by scrolling
//! sideways.
QString breakableText(const QString &text, const QFontMetrics &metrics, int width)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString broken;
    broken.reserve(text.size());
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        broken += QStringView(text).mid(at, found.capturedStart() - at);
        const QString each = found.captured();
        at = found.capturedEnd();
        if (metrics.horizontalAdvance(each) <= width) {
            broken += each;
            continue;
        }
        // Letter by letter as the user reads them: a pair of surrogates or a letter with its
        // accents stays whole.
        QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, each);
        qsizetype from = 0;
        for (qsizetype to = letters.toNextBoundary(); to > 0; to = letters.toNextBoundary()) {
            broken += QStringView(each).mid(from, to - from);
            if (to < each.size()) {
                broken += BreakHere;
            }
            from = to;
        }
    }
    broken += QStringView(text).mid(at);
    return broken;
}

std::optional<QStyle::StandardPixmap> pictureOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStyle::SP_MessageBoxInformation;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::NoIcon:
        break;
    }
    return std::nullopt;
}

} // namespace

QSize screenRoom(const QWidget &window)
{
    return screenOf(window)->availableGeometry().size() - frameAllowance(window);
}

void fitToScreen(QWidget &window, QScrollArea &area, QSize least)
{
    QWidget *content = area.widget();
    if (content == nullptr || window.layout() == nullptr) {
        return;
    }
    const QSize room = screenRoom(window);
    const int scrollBar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &area);
    const int areaFrame = 2 * area.frameWidth();

    // What the window needs beside the text: the area is made larger than anything else in it, so
    // that the rest of the layout is what is left over.
    constexpr int probe = 4000;
    area.setMinimumSize(probe, probe);
    window.layout()->invalidate();
    const QSize chrome = window.layout()->totalMinimumSize() - QSize(probe, probe);
    const QSize textRoom = (room - chrome - QSize(areaFrame, areaFrame)).expandedTo(QSize(1, 1));

    int natural = content->sizeHint().width();
    int longestWord = content->minimumSizeHint().width();
    if (auto *label = qobject_cast<QLabel *>(content); label != nullptr && label->wordWrap()) {
        label->setWordWrap(false);
        natural = label->sizeHint().width();
        label->setWordWrap(true);
        longestWord = label->minimumSizeHint().width();
    }
    int textWidth = std::min(std::max(std::min(natural, readableWidth(room)), longestWord), textRoom.width());
    const auto heightAt = [content](int width) {
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    };
    int textHeight = heightAt(textWidth);
    QSize areaSize(textWidth, textHeight);
    if (textHeight > textRoom.height()) {
        // Taller than the screen: the text scrolls, beside a scroll bar of its own.
        areaSize.setHeight(textRoom.height());
        if (textWidth + scrollBar > textRoom.width()) {
            textWidth = textRoom.width() - scrollBar;
        }
        areaSize.setWidth(textWidth + scrollBar);
    }
    if (longestWord > textWidth && areaSize.height() + scrollBar <= textRoom.height()) {
        // A word wider than the screen scrolls sideways, under the whole of the text.
        areaSize.rheight() += scrollBar;
    }
    areaSize += QSize(areaFrame, areaFrame);
    area.setMinimumSize(areaSize);
    window.layout()->invalidate();
    const QSize needed = window.layout()->totalMinimumSize().expandedTo(least).boundedTo(room);
    // The user may make the window smaller again; the text then scrolls. The probe made the area
    // itself larger: the layout places it again. A minimum of its own keeps the layout from the
    // scroll area's default one, which would leave a blank band under a short text.
    area.setMinimumSize(1, 1);
    window.layout()->invalidate();
    window.resize(needed);
    window.layout()->activate();
}

QString fBreakableText(const QWidget &window, const QLabel &label, const QString &text)
{
    return breakableText(text, label.fontMetrics(), readableWidth(screenRoom(window)));
}

QString fWithoutBreaks(QString text)
{
    return text.remove(BreakHere);
}

void keepOnScreen(QWidget &window)
{
    const QRect available = screenOf(window)->availableGeometry();
    QRect frame = window.frameGeometry();
    const QSize extra = frameAllowance(window);
    // A window not framed yet is given room for its frame.
    if (frame.size() == window.size()) {
        frame.setSize(frame.size() + extra);
    }
    const int x =
        std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() + 1 - frame.width()));
    const int y =
        std::clamp(frame.top(), available.top(), std::max(available.top(), available.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top()) {
        window.move(x, y);
    }
}

MessageDialog::MessageDialog(QMessageBox::Icon icon, const QString &title, const QString &text,
                             QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
                             QWidget *parent)
    : QDialog(parent), m_icon(icon)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("MessageDialog"));
    auto *layout = new QGridLayout(this);

    auto *iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("lblIcon"));
    if (const std::optional<QStyle::StandardPixmap> picture = pictureOf(icon)) {
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(*picture, nullptr, this).pixmap(QSize(extent, extent)));
    }
    iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iconLabel->setVisible(icon != QMessageBox::NoIcon);
    layout->addWidget(iconLabel, 0, 0, Qt::AlignTop);

    m_original = text;
    m_text = new QLabel(breakableText(text, fontMetrics(), readableWidth(screenRoom(*this))));
    m_text->setObjectName(QStringLiteral("lblMessage"));
    // A server's message is shown as it stands, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (m_text->text() != text) {
        // What the user copies is the text itself, without the places made to break it.
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (const QString copied = clipboard->text();
                copied.contains(BreakHere) && m_text->hasSelectedText() && copied == m_text->selectedText()) {
                clipboard->setText(QString(copied).remove(BreakHere));
            }
        });
    }
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("scrMessage"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setWidget(m_text);
    layout->addWidget(m_area, 0, 1);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);

    m_buttons = new QDialogButtonBox(buttons, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(m_buttons, 1, 0, 1, 2);
    connect(m_buttons, &QDialogButtonBox::clicked, this, [this](QAbstractButton *clicked) {
        m_clicked = m_buttons->standardButton(clicked);
        done(m_clicked);
    });
    for (QAbstractButton *each : m_buttons->buttons()) {
        if (auto *push = qobject_cast<QPushButton *>(each)) {
            push->setAutoDefault(false);
        }
    }
    if (auto *chosen = qobject_cast<QPushButton *>(m_buttons->button(defaultButton))) {
        chosen->setDefault(true);
        chosen->setFocus();
    }
    fitToScreen(*this, *m_area);
}

QString MessageDialog::text() const
{
    return m_original;
}

QAbstractButton *MessageDialog::button(QDialogButtonBox::StandardButton which) const
{
    return m_buttons->button(which);
}

QAbstractButton *MessageDialog::escapeButton() const
{
    const QList<QAbstractButton *> all = m_buttons->buttons();
    if (all.size() == 1) {
        return all.front();
    }
    for (const QDialogButtonBox::ButtonRole role : {QDialogButtonBox::RejectRole, QDialogButtonBox::NoRole}) {
        for (QAbstractButton *each : all) {
            if (m_buttons->buttonRole(each) == role) {
                return each;
            }
        }
    }
    return nullptr;
}

void MessageDialog::reject()
{
    // As a message box does: the answer is that of its Cancel, No or only button, and a box with
    // none of them waits for a button.
    if (QAbstractButton *escape = escapeButton()) {
        escape->click();
    }
}

void MessageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fitted again on the screen the box now stands on, and moved onto it, frame and all, once the
    // window manager has framed it.
    fitToScreen(*this, *m_area);
    keepOnScreen(*this);
    QTimer::singleShot(100, this, [this] { keepOnScreen(*this); });
}

} // namespace kestrova
