#include "ScenarioFixture.h"

#include "definitions/frmCONList.h"
#include "definitions/frmConnectionString.h"
#include "definitions/frmDatabaseConnection.h"
#include "definitions/frmDatabaseOpen.h"
#include "generation/frmGenerateData.h"
#include "importers/frmCompanionFile.h"
#include "importers/frmNewCOOLGen.h"
#include "options/frmOptions.h"
#include "ruleeditor/frmParentChildDiagram.h"
#include "ruleeditor/frmTTR.h"
#include "scenarios/frmTSOSelectTables.h"
#include "schema/frmDBSMaintenance.h"
#include "schema/frmTABandCOLSelect.h"
#include "schema/frmVersionControl.h"
#include "shell/BrellisEABAbout.h"
#include "shell/frmDSNList.h"
#include "shell/frmEPSelection.h"
#include "shell/frmFileControls.h"
#include "shell/frmMain.h"
#include "shell/frmQuestion.h"
#include "shell/frmSplash.h"
#include "shell/frmTechSupport.h"
#include "shell/frmUpdateEditPatterns.h"
#include "shell/modKestrova.h"
#include "shell/modOptionsMaintenance.h"
#include "tools/frmCreateLoadFile.h"
#include "tools/frmDatabaseTree.h"
#include "tools/frmLoadTable.h"
#include "tools/frmSQLBuilder.h"
#include "tools/frmTableStatistics.h"
#include "tools/frmViewData.h"
#include "valuesources/frmCNVMaintenance.h"
#include "valuesources/frmVLEMaintenance.h"
#include "valuesources/frmVLESelect.h"
#include "valuesources/frmValueSource.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <map>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;

namespace
{

using Factory = std::function<std::unique_ptr<QWidget>()>;

QString plain(QString text)
{
    // A mnemonic marker takes no room; a doubled one shows one ampersand.
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

//! Whether every ancestor up to the window is shown, so the user can see the widget.
bool shown(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget; w != nullptr && w != window; w = w->parentWidget()) {
        if (w->isHidden()) {
            return false;
        }
        // Pages of a tab widget other than the current one are measured when their tab is chosen.
        if (auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
            stack != nullptr && stack->currentWidget() != w) {
            return false;
        }
    }
    return true;
}

//! The faults a user sees in a window as it opens: controls cut off by their window or their
//! frame, label and button texts cut off, tabs that do not all show, headers cut off, numbers cut
//! off in their boxes.
QStringList layoutFaults(QWidget *window)
{
    QStringList faults;
    // The window with a usual title bar and border on a screen of 1024x768.
    if (window->width() + 16 > 1024 || window->height() + 40 > 768) {
        faults << u"window %1x%2 (at least %3x%4) with its frame larger than 1024x768"_s.arg(window->width())
                      .arg(window->height())
                      .arg(window->minimumSizeHint().width())
                      .arg(window->minimumSizeHint().height());
    }
    const QRect area = window->rect();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_"_s) || !shown(w, window)) {
            continue;
        }
        const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!area.contains(inWindow)) {
            faults << name + u" outside the window"_s;
        }
        QWidget *parent = w->parentWidget();
        if (parent != window && parent != nullptr && !parent->objectName().startsWith(u"qt_"_s) &&
            qobject_cast<QAbstractScrollArea *>(parent->parentWidget()) == nullptr &&
            !parent->rect().contains(w->geometry())) {
            faults << name + u" outside "_s + parent->objectName();
        }
        if (qobject_cast<QStatusBar *>(w) != nullptr &&
            (window->height() - inWindow.bottom() > 16 || w->height() > 2 * w->sizeHint().height())) {
            faults << name + u" floats above the bottom of the window"_s;
        }
        const QFontMetrics metrics = w->fontMetrics();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text)) {
                continue;
            }
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height()) {
                    faults << name + u" text cut off below"_s;
                }
            } else {
                const QStringList lines = plain(text).split(u'\n');
                int widest = 0;
                for (const QString &line : lines) {
                    widest = std::max(widest, metrics.horizontalAdvance(line));
                }
                if (widest > room.width() || metrics.height() * lines.size() > room.height() + 2) {
                    faults << name + u" text \""_s + text + u"\" wider than its label"_s;
                }
            }
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            const QString text = plain(button->text());
            const int indicator =
                qobject_cast<QCheckBox *>(w) != nullptr || qobject_cast<QRadioButton *>(w) != nullptr ? 18 : 4;
            if (!text.isEmpty() && metrics.horizontalAdvance(text) + indicator > button->width()) {
                faults << name + u" text \""_s + text + u"\" wider than its button"_s;
            }
        } else if (auto *box = qobject_cast<QLineEdit *>(w)) {
            static const QRegularExpression number(u"^-?[0-9]+$"_s);
            if (number.match(box->text()).hasMatch() &&
                metrics.horizontalAdvance(box->text()) + 6 > box->contentsRect().width()) {
                faults << name + u" number \""_s + box->text() + u"\" cut off"_s;
            }
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            QTabBar *bar = tabs->tabBar();
            if (bar->count() > 0 && bar->tabRect(bar->count() - 1).right() > bar->width()) {
                faults << name + u" tab \""_s + plain(bar->tabText(bar->count() - 1)) + u"\" cut off"_s;
            }
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            for (QHeaderView *header : w->findChildren<QHeaderView *>()) {
                if (header->isHidden() || header->orientation() != Qt::Horizontal || header->model() == nullptr) {
                    continue;
                }
                for (int i = 0; i < header->count(); ++i) {
                    if (header->isSectionHidden(i)) {
                        continue;
                    }
                    const QString text = header->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                    if (qobject_cast<QTreeWidget *>(w) != nullptr && text == QString::number(i + 1)) {
                        faults << name + u" header shows the column number "_s + text;
                    }
                    const int needed = header->fontMetrics().horizontalAdvance(text) + 8;
                    if (!text.isEmpty() && needed > header->sectionSize(i)) {
                        faults << name + u" header \""_s + text + u"\" cut off"_s;
                    }
                }
            }
            QAbstractItemModel *model = view->model();
            for (int row = 0; model != nullptr && row < std::min(5, model->rowCount()); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString cell = model->index(row, column).data().toString();
                    if (cell == u"true"_s || cell == u"false"_s) {
                        faults << name + u" shows a flag as \""_s + cell + u"\" instead of a check box"_s;
                        row = 5;
                        break;
                    }
                }
            }
            auto *tree = qobject_cast<QTreeWidget *>(w);
            if (tree != nullptr && tree->columnCount() > 1 && tree->columnWidth(0) < view->sizeHintForColumn(0)) {
                faults << name + u" first column cuts its names"_s;
            }
        }
    }
    return faults;
}

//! Mnemonic letters that a menu or a tab of the window shares with another menu, tab or shown
//! button: Alt with that letter would not reach the menu or the tab.
QStringList sharedMnemonics(QWidget *window)
{
    struct Owner {
        QString text;
        bool menuOrTab;
    };
    QMap<QChar, QVector<Owner>> owners;
    const auto add = [&owners](const QString &text, bool menuOrTab) {
        const qsizetype at = QString(text).replace(u"&&"_s, u"__"_s).indexOf(u'&');
        if (at >= 0 && at + 1 < text.size()) {
            owners[text.at(at + 1).toLower()].append({plain(text).trimmed(), menuOrTab});
        }
    };
    for (QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        for (QAction *menu : bar->actions()) {
            add(menu->text(), true);
        }
    }
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            add(tabs->tabText(i), true);
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (shown(button, window) && button->isEnabled()) {
            add(button->text(), false);
        }
    }
    QStringList shared;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        const bool menuOrTab = std::any_of(it->cbegin(), it->cend(), [](const Owner &o) { return o.menuOrTab; });
        if (it->size() > 1 && menuOrTab) {
            QStringList texts;
            for (const Owner &o : *it) {
                texts << o.text;
            }
            shared << texts.join(u" / "_s);
        }
    }
    return shared;
}

void addForms()
{
    QTest::addColumn<QString>("form");
    for (const char *name : {"frmMain",
                             "frmCONList",
                             "frmConnectionString",
                             "frmDatabaseConnection",
                             "frmDatabaseOpen",
                             "frmGenerateData",
                             "frmCompanionFile",
                             "frmNewCOOLGen",
                             "frmOptions",
                             "frmParentChildDiagram",
                             "frmTTR",
                             "frmTSOSelectTables",
                             "frmDBSMaintenance",
                             "frmTABandCOLSelect",
                             "frmVersionControl",
                             "BrellisEABAbout",
                             "frmDSNList",
                             "frmEPSelection",
                             "frmFileControls",
                             "frmQuestion",
                             "frmSplash",
                             "frmTechSupport",
                             "frmUpdateEditPatterns",
                             "frmCreateLoadFile",
                             "frmDatabaseTree",
                             "frmLoadTable",
                             "frmSQLBuilder",
                             "frmTableStatistics",
                             "frmViewData",
                             "frmCNVMaintenance",
                             "frmVLEMaintenance",
                             "frmVLESelect",
                             "frmValueSource"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

} // namespace

//! Every dialog at the size it opens with shows all its controls and texts whole.
class tst_DialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyDialogShowsItsControlsWhole_data();
    void everyDialogShowsItsControlsWhole();
    void eachLetterReachesItsOwnControl_data();
    void eachLetterReachesItsOwnControl();

private:
    //! Makes the window, shows it and gives it back; a dialog is owned by the second argument.
    QWidget *open(const QString &form, std::unique_ptr<QWidget> &owned);
    std::unique_ptr<test::ScenarioFixture> m_fx;
    QString m_callerText;
};

void tst_DialogLayout::init()
{
    m_fx = std::make_unique<test::ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    m_fx->makeCurrent(test::ScenarioFixture::Sales, test::ScenarioFixture::InsertScenario);
    modOptionsMaintenance::LoadOptions();
    gTTRId = 1;
    gTCRId = 1;
    gTABId = 1;
    gCOLDataType = u"Integer"_s;
}

void tst_DialogLayout::cleanup()
{
    frmMain::unload();
    m_fx.reset();
}

void tst_DialogLayout::everyDialogShowsItsControlsWhole_data()
{
    addForms();
}

void tst_DialogLayout::eachLetterReachesItsOwnControl_data()
{
    addForms();
}

QWidget *tst_DialogLayout::open(const QString &form, std::unique_ptr<QWidget> &owned)
{
    const std::map<QString, Factory> factories = {
        {u"frmCONList"_s, [] { return std::make_unique<frmCONList>(); }},
        {u"frmConnectionString"_s,
         [] {
             return std::make_unique<frmConnectionString>(
                 QList<QPair<QString, QString>>{{u"Driver"_s, u"PostgreSQL Unicode"_s}, {u"Server"_s, u"db1"_s}});
         }},
        {u"frmDatabaseConnection"_s,
         [] {
             gConnectionMode = u"Target"_s;
             return std::make_unique<frmDatabaseConnection>();
         }},
        {u"frmDatabaseOpen"_s,
         [] {
             gDBSListMode = u"Open"_s;
             return std::make_unique<frmDatabaseOpen>();
         }},
        {u"frmGenerateData"_s, [] { return std::make_unique<frmGenerateData>(); }},
        {u"frmCompanionFile"_s,
         [] { return std::make_unique<frmCompanionFile>(importFiles::CompanionKind::Probewick); }},
        {u"frmNewCOOLGen"_s, [] { return std::make_unique<frmNewCOOLGen>(); }},
        {u"frmOptions"_s, [] { return std::make_unique<frmOptions>(); }},
        {u"frmParentChildDiagram"_s, [] { return std::make_unique<frmParentChildDiagram>(); }},
        {u"frmTTR"_s, [] { return std::make_unique<frmTTR>(); }},
        {u"frmTSOSelectTables"_s, [] { return std::make_unique<frmTSOSelectTables>(); }},
        {u"frmDBSMaintenance"_s, [] { return std::make_unique<frmDBSMaintenance>(); }},
        {u"frmTABandCOLSelect"_s, [] { return std::make_unique<frmTABandCOLSelect>(); }},
        {u"frmVersionControl"_s,
         [] {
             gVersionControlMode = u"VersionControl"_s;
             return std::make_unique<frmVersionControl>();
         }},
        {u"BrellisEABAbout"_s, [] { return std::make_unique<BrellisEABAbout>(); }},
        {u"frmDSNList"_s, [] { return std::make_unique<frmDSNList>(); }},
        {u"frmEPSelection"_s, [] { return std::make_unique<frmEPSelection>(); }},
        {u"frmFileControls"_s, [] { return std::make_unique<frmFileControls>(); }},
        {u"frmQuestion"_s,
         [] {
             gQuestionKind = u"Insert SQL"_s;
             return std::make_unique<frmQuestion>(nullptr, u"Error: 3022 The changes were not successful"_s,
                                                  u"INSERT INTO CUSTOMER (CUST_ID) VALUES (1);"_s);
         }},
        {u"frmSplash"_s, [] { return std::make_unique<frmSplash>(); }},
        {u"frmTechSupport"_s, [] { return std::make_unique<frmTechSupport>(); }},
        {u"frmUpdateEditPatterns"_s,
         [] {
             gEditPatternCaller = u"cmdOTFDate"_s;
             return std::make_unique<frmUpdateEditPatterns>();
         }},
        {u"frmCreateLoadFile"_s, [] { return std::make_unique<frmCreateLoadFile>(); }},
        {u"frmDatabaseTree"_s, [] { return std::make_unique<frmDatabaseTree>(); }},
        {u"frmLoadTable"_s, [] { return std::make_unique<frmLoadTable>(); }},
        {u"frmSQLBuilder"_s,
         [this] {
             gSQLBuilderRole = u"Target"_s;
             return std::make_unique<frmSQLBuilder>(&m_callerText);
         }},
        {u"frmTableStatistics"_s, [] { return std::make_unique<frmTableStatistics>(); }},
        {u"frmViewData"_s,
         [] {
             gViewDataMode = u"Target"_s;
             return std::make_unique<frmViewData>();
         }},
        {u"frmCNVMaintenance"_s,
         [] {
             gCNVMode = QString();
             return std::make_unique<frmCNVMaintenance>();
         }},
        {u"frmVLEMaintenance"_s,
         [] {
             gVLEMode = QString();
             return std::make_unique<frmVLEMaintenance>();
         }},
        {u"frmVLESelect"_s, [] { return std::make_unique<frmVLESelect>(); }},
        {u"frmValueSource"_s, [] { return std::make_unique<frmValueSource>(); }},
    };
    QWidget *window = nullptr;
    if (form == u"frmMain"_s) {
        window = frmMain::load();
    } else {
        owned = factories.at(form)();
        window = owned.get();
    }
    window->show();
    return window;
}

void tst_DialogLayout::everyDialogShowsItsControlsWhole()
{
    QFETCH(QString, form);
    std::unique_ptr<QWidget> owned;
    QWidget *window = open(form, owned);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    // A picture of each dialog as it opens, for a person to look at, when asked for.
    if (const QString folder = qEnvironmentVariable("KESTROVA_LAYOUT_PICTURES"); !folder.isEmpty()) {
        QVERIFY(window->grab().save(folder + u'/' + form + u".png"_s));
    }
    QStringList faults = layoutFaults(window);
    // Each page of a tabbed dialog as the user opens it.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        const int opened = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString &fault : layoutFaults(window) + sharedMnemonics(window)) {
                if (!faults.contains(fault)) {
                    faults << fault;
                }
            }
        }
        tabs->setCurrentIndex(opened);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
    const QStringList shared = sharedMnemonics(window);
    QVERIFY2(shared.isEmpty(), qPrintable(u"shared mnemonics: "_s + shared.join(u"; "_s)));
}

namespace
{

//! Takes the shortcut events of the controls it watches, so that a letter shows where it lands
//! without pressing anything.
class ShortcutCatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut) {
            return false;
        }
        reached = watched;
        ambiguous = static_cast<QShortcutEvent *>(event)->isAmbiguous();
        return true;
    }
    QObject *reached = nullptr;
    bool ambiguous = false;
};

} // namespace

void tst_DialogLayout::eachLetterReachesItsOwnControl()
{
    QFETCH(QString, form);
    std::unique_ptr<QWidget> owned;
    QWidget *window = open(form, owned);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ShortcutCatcher catcher;
    QStringList faults;
    const auto tryLetters = [&](const QString &page) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->objectName().startsWith(u"qt_"_s) ||
                qobject_cast<QTabBar *>(w->parentWidget()) != nullptr) {
                continue;
            }
            auto *button = qobject_cast<QAbstractButton *>(w);
            auto *label = qobject_cast<QLabel *>(w);
            const QString text = button != nullptr                               ? button->text()
                                 : label != nullptr && label->buddy() != nullptr ? label->text()
                                                                                 : QString();
            const qsizetype at = QString(text).replace(u"&&"_s, u"__"_s).indexOf(u'&');
            if (at < 0 || at + 1 >= text.size()) {
                continue;
            }
            w->installEventFilter(&catcher);
            catcher.reached = nullptr;
            QTest::keyClick(window, Qt::Key(text.at(at + 1).toUpper().unicode()), Qt::AltModifier);
            w->removeEventFilter(&catcher);
            if (catcher.reached != w || catcher.ambiguous) {
                faults << page + u"Alt+"_s + text.at(at + 1).toUpper() + u" does not reach "_s + w->objectName() +
                              (catcher.ambiguous ? u" alone"_s : QString());
            }
        }
    };
    tryLetters({});
    for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isVisible() || !pages->isTabEnabled(i)) {
                continue;
            }
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            tryLetters(plain(pages->tabText(i)) + u": "_s);
        }
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"; "_s)));
}

QTEST_MAIN(tst_DialogLayout)
#include "tst_dialoglayout.moc"
