#include "Sweeper.h"

#include "platform/ScriptedDialogs.h"
#include "shell/frmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kestrova::test
{

using namespace Qt::StringLiterals;

namespace
{

//! Dialogs open inside dialogs up to this depth; deeper ones are closed at once.
constexpr int MaxDepth = 4;
//! Items of one list or tree that the sweep selects, each followed by a round of presses.
constexpr int ItemsPerView = 6;

Sweeper *s_sweeper = nullptr;

class SweepDriver : public ScriptedUi::DialogDriver
{
public:
    QString name(QDialog &dialog) override
    {
        return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                             : dialog.objectName();
    }
    int run(QDialog &dialog, const ScriptedUi::DialogHandler *handler) override
    {
        if (handler != nullptr) {
            dialog.show();
            const int result = (*handler)(dialog);
            dialog.hide();
            return result;
        }
        return s_sweeper->runDialog(dialog);
    }
};

//! Runs a step as an event handler of the control, so that it reaches the application's
//! notify the way a user's click does.
class Courier : public QObject
{
public:
    Courier(QObject *parent, const QString &name, std::function<void()> work) : QObject(parent), m_work(std::move(work))
    {
        setObjectName(name);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            m_work();
            return true;
        }
        return QObject::event(event);
    }

private:
    std::function<void()> m_work;
};

void deliver(QWidget *window, const QString &name, const std::function<void()> &work)
{
    Courier courier(window, name, work);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&courier, &event);
}

QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

QString windowName(const QWidget *window)
{
    return nameOf(window);
}

bool isToggle(const QAbstractButton *button)
{
    return qobject_cast<const QCheckBox *>(button) != nullptr || qobject_cast<const QRadioButton *>(button) != nullptr;
}

//! Where a user clicks a button: an option or check box takes a click only on its mark and its
//! text, and a layout often stretches it far beyond them, so such a click lands on the mark.
QPoint clickPoint(QAbstractButton *button)
{
    if (!isToggle(button)) {
        return button->rect().center();
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton *>(button) != nullptr;
    return button->style()
        ->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button)
        .center();
}

void click(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, clickPoint(button));
}

//! The buttons a user can press in the window now, in the order the window holds them; the
//! scroll arrows of tab bars are the bar's own.
QList<QPointer<QAbstractButton>> pressable(QWidget *window, bool toggles)
{
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Tab-bar arrows are the bar's own; a toolbar's buttons are the main window's actions.
        if (button->window() != window || qobject_cast<QTabBar *>(button->parentWidget()) != nullptr ||
            qobject_cast<QToolBar *>(button->parentWidget()) != nullptr) {
            continue;
        }
        if (isToggle(button) == toggles && button->isVisible() && button->isEnabled()) {
            buttons << button;
        }
    }
    return buttons;
}

//! Up to ItemsPerView indexes of a view, in the order a user sees them, top-level first.
QList<QPersistentModelIndex> sampleItems(QAbstractItemView *view)
{
    QList<QPersistentModelIndex> items;
    QAbstractItemModel *model = view->model();
    if (model == nullptr) {
        return items;
    }
    // Grids fill themselves in chunks as they are scrolled; a fill may reset the model, so it comes
    // before any item is taken.
    if (model->canFetchMore({})) {
        model->fetchMore({});
    }
    const bool tree = qobject_cast<QTreeView *>(view) != nullptr;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model->rowCount(parent) && items.size() < ItemsPerView; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            items << index;
            if (tree && model->hasChildren(index)) {
                walk(index);
            }
        }
    };
    walk({});
    return items;
}

//! The rows the window's other lists and grids show now.
int detailRows(QWidget *window, const QAbstractItemView *except)
{
    int rows = 0;
    for (const QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (view != except && view->window() == window && view->isVisible() &&
            qobject_cast<const QHeaderView *>(view) == nullptr && view->model() != nullptr) {
            rows += view->model()->rowCount({});
        }
    }
    return rows;
}

} // namespace

Sweeper::Sweeper(ScriptedUi &ui) : m_ui(ui)
{
    m_ui.observer = [this](const ScriptedUi::Message &message) { return observe(message); };
}

Sweeper::~Sweeper()
{
    m_ui.observer = nullptr;
}

void Sweeper::note(const QString &line) const
{
    std::fprintf(stderr, "sweep: %s\n", qPrintable(line));
    std::fflush(stderr);
}

void Sweeper::answer(const QString &question, MsgAnswer answer, std::function<void(const QString &)> before,
                     std::function<void()> after)
{
    m_yes = question;
    m_answer = answer;
    m_checking = true;
    m_beforeYes = std::move(before);
    m_afterYes = std::move(after);
}

std::optional<MsgAnswer> Sweeper::observe(const ScriptedUi::Message &message)
{
    const QString where = m_pressing.isEmpty() ? QString() : m_pressing.constLast();
    const QString shown = QString(message.text).replace(u'\r', u' ');
    note(u"  message: "_s + shown.left(200));
    if (message.text.startsWith(u"Unexpected error"_s)) {
        const bool known = std::any_of(m_errors.cbegin(), m_errors.cend(), [&](const Error &error) {
            return error.where == where && error.text == message.text;
        });
        if (!known) {
            m_errors << Error{where, message.text};
        }
    }
    const bool question = message.buttons == MsgButtons::YesNo || message.buttons == MsgButtons::YesNoCancel;
    if (question && !m_yes.isEmpty() && m_yesWhere.isEmpty() && message.text.contains(m_yes)) {
        m_yesWhere = where;
        m_yesDepth = m_pressing.size();
        note(m_answer == MsgAnswer::Yes ? u"  answered Yes"_s : u"  answered No"_s);
        if (m_beforeYes) {
            m_beforeYes(message.text);
        }
        return m_answer;
    }
    return std::nullopt;
}

namespace
{

//! The letter that Alt reaches a text's control by, or a null character.
QChar mnemonic(const QString &text)
{
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text.at(at) != u'&') {
            continue;
        }
        if (text.at(at + 1) == u'&') {
            ++at;
            continue;
        }
        return text.at(at + 1).toUpper();
    }
    return {};
}

} // namespace

void Sweeper::checkLetters(QWidget *window)
{
    QHash<QChar, QStringList> reached;
    const auto add = [&reached](const QString &owner, const QString &text) {
        if (const QChar letter = mnemonic(text); !letter.isNull()) {
            reached[letter] << owner + u" \""_s + text.trimmed() + u"\""_s;
        }
    };
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() != window || !widget->isVisible()) {
            continue;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            if (qobject_cast<QTabBar *>(button->parentWidget()) == nullptr &&
                qobject_cast<QToolBar *>(button->parentWidget()) == nullptr) {
                add(nameOf(button), button->text());
            }
        } else if (auto *label = qobject_cast<QLabel *>(widget); label != nullptr && label->buddy() != nullptr) {
            add(nameOf(label), label->text());
        } else if (auto *box = qobject_cast<QGroupBox *>(widget)) {
            add(nameOf(box), box->title());
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            const QString owner = nameOf(bar->parentWidget() != nullptr ? bar->parentWidget() : bar);
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i)) {
                    add(owner + u" tab"_s, bar->tabText(i));
                }
            }
        } else if (auto *menus = qobject_cast<QMenuBar *>(widget)) {
            for (const QAction *action : menus->actions()) {
                if (action->isVisible()) {
                    add(nameOf(menus), action->text());
                }
            }
        }
    }
    for (auto it = reached.cbegin(); it != reached.cend(); ++it) {
        if (it.value().size() > 1) {
            QStringList owners = it.value();
            owners.sort();
            const QString clash = windowName(window) + u": Alt+"_s + it.key() + u" reaches "_s + owners.join(u", "_s);
            if (!m_clashes.contains(clash)) {
                m_clashes.insert(clash);
                note(u"  letter clash: "_s + clash);
            }
        }
    }
}

QStringList Sweeper::letterClashes() const
{
    QStringList lines(m_clashes.cbegin(), m_clashes.cend());
    lines.sort();
    return lines;
}

QStringList Sweeper::windowNames() const
{
    QStringList names(m_windows.cbegin(), m_windows.cend());
    names.sort();
    return names;
}

QStringList Sweeper::skippedControls() const
{
    QStringList lines;
    for (auto it = m_skipped.cbegin(); it != m_skipped.cend(); ++it) {
        lines << it.key() + u": "_s + it.value();
    }
    lines.sort();
    return lines;
}

void Sweeper::press(QWidget *window, QObject *control, const QString &state, const std::function<void()> &how)
{
    const QString name = windowName(window) + u"/"_s + nameOf(control);
    if (m_finished || m_skipped.contains(nameOf(control))) {
        return;
    }
    note(u"press "_s + name + u" ["_s + state + u"]"_s);
    ++m_presses;
    m_pressed.insert(name);
    const QString opener = std::exchange(m_opener, name);
    m_pressing << name;
    try {
        how();
        QCoreApplication::processEvents();
    } catch (const std::exception &e) {
        // In the program this error leaves the event handler for the event loop, which ends the
        // program ("terminate called after throwing ..."): here it ends the sweep the same way.
        note(u"an error escaped the handler of "_s + name + u": "_s + QString::fromUtf8(e.what()));
        std::abort();
    }
    m_pressing.removeLast();
    m_opener = opener;
    if (m_yesDepth > m_pressing.size()) {
        // The press that asked the question has ended: what Yes did is checked, and the sweep ends
        // or goes on with what is left.
        m_yesDepth = -1;
        if (m_afterYes) {
            m_afterYes();
        }
        if (!m_goOn) {
            m_finished = true;
            note(u"stop after Yes"_s);
            return;
        }
        note(u"go on after the answer"_s);
    }
    if (!window->isVisible()) {
        // The control closed its window: the window goes on being swept as if opened again.
        m_closers.insert(name);
        window->show();
        QCoreApplication::processEvents();
    }
}

bool Sweeper::closes(const QWidget *window, const QObject *button) const
{
    static const QRegularExpression closing(u"^(cmd|pic)(UEP)?(Close|Cancel|OK|Ok|Select)$"_s);
    return closing.match(nameOf(button)).hasMatch() || m_closers.contains(windowName(window) + u"/"_s + nameOf(button));
}

void Sweeper::round(QWidget *window, const QString &state, bool closing)
{
    if (m_finished) {
        return;
    }
    if (!closing) {
        checkLetters(window);
    }
    QList<QPointer<QAbstractButton>> buttons = pressable(window, false);
    std::stable_partition(buttons.begin(), buttons.end(),
                          [this](const QPointer<QAbstractButton> &button) { return m_first.contains(nameOf(button)); });
    for (const QPointer<QAbstractButton> &button : std::as_const(buttons)) {
        // Buttons that close the window are pressed in a round of their own at the end, so the
        // rest are pressed on the window as it is.
        if (!button || !button->isVisible() || !button->isEnabled() || closes(window, button) != closing) {
            continue;
        }
        press(window, button, state, [&button] { click(button); });
    }
    if (auto *main = qobject_cast<frmMain *>(window); main != nullptr && !closing) {
        QStringList ids = main->toolIds();
        for (const QString &id : std::as_const(m_last)) {
            if (ids.removeAll(id) > 0) {
                ids << id;
            }
        }
        for (auto id = m_first.crbegin(); id != m_first.crend(); ++id) {
            if (ids.removeAll(*id) > 0) {
                ids.prepend(*id);
            }
        }
        for (const QString &id : ids) {
            QAction *action = main->tool(id);
            if (action == nullptr || !action->isEnabled() || !action->isVisible()) {
                continue;
            }
            press(window, action, state,
                  [window, action, id] { deliver(window, id, [action] { action->trigger(); }); });
        }
    }
}

void Sweeper::selectItems(QWidget *window, QAbstractItemView *view)
{
    const QList<QPersistentModelIndex> items = sampleItems(view);
    // The item whose selection shows the most rows in the window's other lists: the one a user
    // leaves the list on to work with its details.
    qsizetype richest = 0;
    int mostDetails = -1;
    for (qsizetype at = 0; at < items.size(); ++at) {
        const QPersistentModelIndex &index = items.at(at);
        if (!index.isValid() || !view->isVisible() || !view->isEnabled()) {
            continue;
        }
        const QString state = nameOf(view) + u" item "_s + index.data().toString();
        press(window, view, state, [view, index] {
            view->scrollTo(index);
            const QPoint at = view->visualRect(index).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            if (view->currentIndex() != index) {
                view->setCurrentIndex(index);
            }
        });
        if (const int details = detailRows(window, view); details > mostDetails) {
            mostDetails = details;
            richest = at;
        }
        round(window, state);
        if (index.isValid() && view->isVisible()) {
            press(window, view, state + u" (double-click)"_s, [view, index] {
                view->scrollTo(index);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            });
        }
    }
    if (view->isVisible() && view->isEnabled()) {
        press(window, view, nameOf(view) + u" no item"_s, [view] {
            view->clearSelection();
            view->setCurrentIndex({});
        });
        round(window, nameOf(view) + u" no item"_s);
    }
    // A user leaves a list on an item: the grids and lists that show its details fill only then,
    // and they are swept after it.
    const QList<QPersistentModelIndex> again = sampleItems(view);
    if (richest < again.size() && again.at(richest).isValid() && view->isVisible() && view->isEnabled()) {
        const QPersistentModelIndex first = again.at(richest);
        press(window, view, nameOf(view) + u" item "_s + first.data().toString() + u" again"_s, [view, first] {
            view->scrollTo(first);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
            if (view->currentIndex() != first) {
                view->setCurrentIndex(first);
            }
        });
    }
}

void Sweeper::applySelections(QWidget *window)
{
    for (const Selection &selection : std::as_const(m_selections)) {
        if (selection.window != windowName(window)) {
            continue;
        }
        auto *tree = window->findChild<QTreeWidget *>(selection.view);
        if (tree == nullptr) {
            note(u"no tree "_s + selection.view + u" in "_s + windowName(window));
            continue;
        }
        QTreeWidgetItem *item = nullptr;
        for (const QString &text : selection.path) {
            QTreeWidgetItem *next = nullptr;
            const int count = item == nullptr ? tree->topLevelItemCount() : item->childCount();
            for (int i = 0; i < count && next == nullptr; ++i) {
                QTreeWidgetItem *candidate = item == nullptr ? tree->topLevelItem(i) : item->child(i);
                if (candidate->text(0).startsWith(text)) {
                    next = candidate;
                }
            }
            item = next;
            if (item == nullptr) {
                break;
            }
        }
        if (item == nullptr) {
            note(u"no item "_s + selection.path.join(u'/') + u" in "_s + selection.view);
            continue;
        }
        press(window, tree, u"select "_s + selection.path.join(u'/'), [window, tree, item] {
            deliver(window, tree->objectName(), [tree, item] { tree->setCurrentItem(item); });
        });
    }
}

void Sweeper::applyKeystrokes(QWidget *window)
{
    for (const Keystroke &stroke : std::as_const(m_strokes)) {
        if (stroke.window != windowName(window) || m_finished) {
            continue;
        }
        auto *view = window->findChild<QAbstractItemView *>(stroke.view);
        QModelIndex found;
        for (int row = 0;
             view != nullptr && view->model() != nullptr && row < view->model()->rowCount() && !found.isValid();
             ++row) {
            for (int column = 0; column < view->model()->columnCount() && !found.isValid(); ++column) {
                if (view->model()->index(row, column).data().toString() == stroke.row) {
                    found = view->model()->index(row, column);
                }
            }
        }
        if (!found.isValid()) {
            note(u"no row "_s + stroke.row + u" in "_s + windowName(window) + u"/"_s + stroke.view);
            continue;
        }
        const QString state = u"key "_s + QKeySequence(stroke.key).toString() + u" on "_s + stroke.row;
        press(window, view, state, [view, found] {
            view->scrollTo(found);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(found).center());
            if (view->currentIndex() != found) {
                view->setCurrentIndex(found);
            }
        });
        if (m_checking && m_yes.isEmpty() && m_yesWhere.isEmpty()) {
            // No question comes: the keystroke itself is what is checked.
            m_yesWhere = windowName(window) + u"/"_s + nameOf(view);
            m_yesDepth = m_pressing.size() + 1;
            if (m_beforeYes) {
                m_beforeYes({});
            }
        }
        press(window, view, state, [view, key = stroke.key] { QTest::keyClick(view, key); });
    }
}

void Sweeper::sweep(QWidget *window)
{
    const QString name = windowName(window);
    m_windows.insert(name);
    note(u"window "_s + name);
    applySelections(window);
    applyKeystrokes(window);
    round(window, u"as opened"_s);
    for (const QPointer<QTabWidget> tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (!tabs->isVisible() || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) {
                continue;
            }
            const QString state = nameOf(tabs) + u" tab "_s + tabs->tabText(i);
            press(window, tabs, state, [window, &tabs, i] {
                deliver(window, tabs->objectName(), [&tabs, i] { tabs->setCurrentIndex(i); });
            });
            // The last round may have left the item the state selects: each page is pressed on it.
            applySelections(window);
            round(window, state);
        }
    }
    for (const QPointer<QAbstractItemView> view : window->findChildren<QAbstractItemView *>()) {
        // A header is part of its grid, not a list of its own.
        if (view && view->window() == window && view->isVisible() && qobject_cast<QHeaderView *>(view) == nullptr) {
            selectItems(window, view);
        }
    }
    // The lists were left where their sweep ended: the item the state selects is selected again,
    // so that the options are pressed in the state.
    applySelections(window);
    // Options and check boxes are pressed on the tab they are on, each once.
    QSet<const QAbstractButton *> toggled;
    const bool selects = std::any_of(m_selections.cbegin(), m_selections.cend(),
                                     [&name](const Selection &selection) { return selection.window == name; });
    const auto toggleShown = [&] {
        QList<QPointer<QAbstractButton>> shown;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->window() == window && isToggle(button) && button->isVisible()) {
                shown << button;
            }
        }
        for (const QPointer<QAbstractButton> &toggle : std::as_const(shown)) {
            if (selects && toggle && !toggled.contains(toggle) && toggle->isVisible() && !toggle->isEnabled()) {
                // A press of the last round may have left the item the state selects (a save that
                // reads its list again): the user selects it again to go on with its options.
                applySelections(window);
            }
            if (!toggle || toggled.contains(toggle) || !toggle->isVisible() || !toggle->isEnabled()) {
                continue;
            }
            toggled.insert(toggle);
            press(window, toggle, u"toggle"_s, [&toggle] { click(toggle); });
            round(window, nameOf(toggle) + u" toggled"_s);
        }
    };
    toggleShown();
    for (const QPointer<QTabWidget> tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (!tabs->isVisible() || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || tabs->currentIndex() == i) {
                continue;
            }
            const QList<QAbstractButton *> onPage = tabs->widget(i)->findChildren<QAbstractButton *>();
            if (std::none_of(onPage.cbegin(), onPage.cend(),
                             [&toggled](const QAbstractButton *b) { return isToggle(b) && !toggled.contains(b); })) {
                continue;
            }
            press(window, tabs, nameOf(tabs) + u" tab "_s + tabs->tabText(i), [window, &tabs, i] {
                deliver(window, tabs->objectName(), [&tabs, i] { tabs->setCurrentIndex(i); });
            });
            toggleShown();
        }
    }
    round(window, u"closing"_s, true);
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // A grid's corner and a menu bar's overflow arrow are Qt's own parts, named by Qt.
        if (button->window() == window && qobject_cast<QTabBar *>(button->parentWidget()) == nullptr &&
            qobject_cast<QToolBar *>(button->parentWidget()) == nullptr && !button->objectName().isEmpty() &&
            !button->objectName().startsWith(u"qt_"_s)) {
            m_seen.insert(name + u"/"_s + nameOf(button));
        }
    }
}

QStringList Sweeper::unreachedControls() const
{
    QStringList names;
    for (const QString &control : m_seen) {
        if (!m_pressed.contains(control) && !m_skipped.contains(control.section(u'/', -1))) {
            names << control;
        }
    }
    names.sort();
    return names;
}

int Sweeper::runDialog(QDialog &dialog)
{
    const QString name = windowName(&dialog);
    // A window is swept once for each control that opens it: what it shows may differ.
    const QString key = name + u" from "_s + m_opener;
    if (m_finished) {
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    if (m_depth >= MaxDepth || m_swept.contains(key)) {
        note(u"close "_s + name + u" (swept already)"_s);
        dialog.setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    m_swept.insert(key);
    ++m_depth;
    dialog.show();
    QCoreApplication::processEvents();
    sweep(&dialog);
    // The modal show never leaves its dialog on screen.
    dialog.hide();
    --m_depth;
    note(u"closed "_s + name);
    return dialog.result();
}

SweepDialogs::SweepDialogs(Sweeper &sweeper)
{
    s_sweeper = &sweeper;
    ScriptedUi::setDialogDriver(std::make_unique<SweepDriver>());
}

SweepDialogs::~SweepDialogs()
{
    installScriptedDialogs();
    s_sweeper = nullptr;
}

} // namespace kestrova::test
