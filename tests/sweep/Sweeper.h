#pragma once

#include "platform/ScriptedUi.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractItemView;

namespace kestrova::test
{

//! Presses every control of a window the way a user can: each enabled and visible button, tool
//! button, check box, option button and tab, and each enabled action of the main window, in every
//! state that selecting an item of its lists and trees, choosing a tab or setting an option gives
//! it. A dialog that a control opens (through the Ui service) is swept the same way the first time
//! it opens, and closed at once after that, so every window is visited and the sweep ends. Each
//! step is written to stderr before it runs, so that a crash names its window and control.
class Sweeper
{
public:
    //! An item selected in a window's list or tree as soon as the window opens: the texts from a
    //! top-level item down (each matched by its beginning).
    struct Selection {
        QString window;
        QString view;
        QStringList path;
    };

    //! A key pressed in a window's grid as soon as the window opens, on the first row one of whose
    //! cells shows the text (the way a user deletes a row: select it, press Delete).
    struct Keystroke {
        QString window;
        QString view;
        QString row;
        Qt::Key key = Qt::Key_Delete;
    };

    //! A message shown with an unexpected error, and the control whose press showed it.
    struct Error {
        QString where; //!< window/control
        QString text;
    };

    explicit Sweeper(ScriptedUi &ui);
    ~Sweeper();
    Sweeper(const Sweeper &) = delete;
    Sweeper &operator=(const Sweeper &) = delete;

    //! Controls that the sweep never presses, by name, with the reason.
    void skip(const QString &control, const QString &reason) { m_skipped.insert(control, reason); }
    void select(const Selection &selection) { m_selections << selection; }
    void strike(const Keystroke &keystroke) { m_strokes << keystroke; }
    //! Main-window commands that change the state the others are pressed in: pressed after them.
    void pressLast(const QStringList &ids) { m_last = ids; }
    //! Main-window commands and buttons pressed before the others.
    void pressFirst(const QStringList &ids) { m_first = ids; }
    //! The first question that holds the text gets the answer (every other question No or
    //! Cancel): before() runs as it is asked, after() once the press that asked it has ended, and
    //! then the sweep stops. With no question, the first keystroke is what is checked: before()
    //! runs before it, after() once it has ended.
    void answer(const QString &question, MsgAnswer answer, std::function<void(const QString &)> before,
                std::function<void()> after);
    //! The sweep goes on after the answer, on what it left, instead of ending.
    void goOnAfterAnswer() { m_goOn = true; }
    //! Where the question that got the answer was asked (window/control), empty when it never was.
    QString answeredYes() const { return m_yesWhere; }

    //! Sweeps a window already shown (the main window).
    void sweep(QWidget *window);
    //! Sweeps a dialog passed to the Ui service's modal show; gives back its result.
    int runDialog(QDialog &dialog);

    int windows() const { return m_windows.size(); }
    int controls() const { return m_pressed.size(); }
    int presses() const { return m_presses; }
    //! The unexpected-error messages shown, each once for each control that showed it.
    QList<Error> unexpectedErrors() const { return m_errors; }
    //! The windows swept.
    QStringList windowNames() const;
    //! Letters that reach two controls of one window shown at once, one line per clash.
    QStringList letterClashes() const;
    QStringList skippedControls() const;
    //! The buttons of the windows swept that were never enabled and shown when the sweep came by,
    //! so were never pressed.
    QStringList unreachedControls() const;

private:
    void round(QWidget *window, const QString &state, bool closing = false);
    bool closes(const QWidget *window, const QObject *button) const;
    void press(QWidget *window, QObject *control, const QString &state, const std::function<void()> &how);
    void selectItems(QWidget *window, QAbstractItemView *view);
    void applySelections(QWidget *window);
    void applyKeystrokes(QWidget *window);
    void note(const QString &line) const;
    std::optional<MsgAnswer> observe(const ScriptedUi::Message &message);
    void checkLetters(QWidget *window);

    ScriptedUi &m_ui;
    int m_depth = 0;
    int m_presses = 0;
    //! window/control of each press under way, outermost first.
    QStringList m_pressing;
    QSet<QString> m_windows;
    QSet<QString> m_swept;
    QString m_opener;
    QSet<QString> m_pressed;
    QSet<QString> m_seen;
    QSet<QString> m_closers;
    QHash<QString, QString> m_skipped;
    QList<Selection> m_selections;
    QList<Keystroke> m_strokes;
    QStringList m_last;
    QStringList m_first;
    QList<Error> m_errors;
    QSet<QString> m_clashes;
    QString m_yes;
    MsgAnswer m_answer = MsgAnswer::Yes;
    bool m_checking = false;
    bool m_goOn = false;
    std::function<void(const QString &)> m_beforeYes;
    std::function<void()> m_afterYes;
    QString m_yesWhere;
    qsizetype m_yesDepth = -1;
    bool m_finished = false;
};

//! Makes the Ui service's modal dialogs run through the sweeper while the object lives.
class SweepDialogs
{
public:
    explicit SweepDialogs(Sweeper &sweeper);
    ~SweepDialogs();
    SweepDialogs(const SweepDialogs &) = delete;
    SweepDialogs &operator=(const SweepDialogs &) = delete;
};

} // namespace kestrova::test
