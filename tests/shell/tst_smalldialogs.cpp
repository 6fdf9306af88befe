/*
 * Drives the shell's small dialogs with real widget events and checks their texts, their results
 * and the globals they write. init and cleanup wrap every test in ResetSharedState and a fresh
 * ScriptedUiScope, so the messages a dialog raises can be read back from the scope's list. Input
 * reaches the dialogs through globals such as gQuestionKind, gFileControlsPath and gVersion, so
 * each test sets these before constructing the dialog. Answers come back through gQuestionAnswer
 * and gFileControlsPath. Process starts are captured by installing a RecordingProcessRunner, and
 * the runner it replaced is put back afterwards.
 */
#include "generation/modGenerateData.h"
#include "platform/LineBreaks.h"
#include "platform/MessageDialog.h"
#include "platform/Process.h"
#include "platform/ScriptedUi.h"
#include "shell/BrellisEABAbout.h"
#include "shell/frmFileControls.h"
#include "shell/frmMain.h"
#include "shell/frmQuestion.h"
#include "shell/frmSplash.h"
#include "shell/frmTechSupport.h"
#include "shell/modKestrova.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;

namespace
{

// A missing or hidden button fails the test; QVERIFY returns from this helper only, so the caller
// carries on, but the test is already marked failed.
template <typename Button> void click(QDialog &dialog, const QString &name)
{
    auto *button = dialog.findChild<Button *>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    QVERIFY2(button->isVisible(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// "<missing>" lets a comparison fail with a readable value instead of dereferencing a null label.
QString labelText(const QDialog &dialog, const QString &name)
{
    const auto *label = dialog.findChild<QLabel *>(name);
    return label != nullptr ? label->text() : u"<missing>"_s;
}

} // namespace

class tst_SmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void questionKinds_data();
    void questionKinds();
    void questionAnswers_data();
    void questionAnswers();
    void aLongRunErrorShowsWholeWithItsLineBreaks();
    void aRunErrorOfAnyLengthFitsTheScreen_data();
    void aRunErrorOfAnyLengthFitsTheScreen();
    void showSqlShowsTheStatementThenClosesWithTwo();

    void folderChooserResultEndsWithSeparator_data();
    void folderChooserResultEndsWithSeparator();
    void folderChooserOnAMissingFolderSaysSoAndStaysOpen();
    void folderChooserCancelKeepsThePath();
    void folderChooserFileTypes();

    void aboutBoxShowsProductAndVersion();
    void systemInfoStartsAnInstalledProgram();
    void systemInfoUnavailable();
    void techSupportCloses();
    void splashShowsVersionAndGoesOnFirstTick();

private:
    // Created in init and dropped in cleanup, before the shared state is reset.
    std::unique_ptr<ScriptedUiScope> m_ui;
    // A single folder for the whole test object, shared by all slots and by the data functions;
    // the file and folder names the slots create in it do not clash.
    QTemporaryDir m_dir;
};

void tst_SmallDialogs::init()
{
    // Reset before the scope is made, so every test starts from default globals.
    ResetSharedState();
    m_ui = std::make_unique<ScriptedUiScope>();
}

void tst_SmallDialogs::cleanup()
{
    m_ui.reset();
    ResetSharedState();
}

// ---- Question box ------------------------------------------------------------------------------

void tst_SmallDialogs::questionKinds_data()
{
    // kind selects the texts; question is the expected label text; first to third are the expected
    // button texts, an empty first meaning cmd1 is hidden; centred tells whether the label is
    // centred horizontally.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("first"); // "" = hidden
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("third");
    QTest::addColumn<bool>("centred");

    QTest::newRow("sort order") << u"Sort Order"_s
                                << u"\n\n\nSort Generic Values for this Category in Ascending or Descending order?"_s
                                << u"&Ascending"_s << u"&Descending"_s << u"&Cancel"_s << false;
    QTest::newRow("table sort order") << u"Table Sort Order"_s << u"\n\n\nSort by Table or Entity?"_s << u"&Table"_s
                                      << u"&Entity"_s << u"&Cancel"_s << true;
    // For this kind the label is a fixed opening, a blank line, then the error passed to the
    // constructor; only the second and third buttons show.
    QTest::newRow("insert SQL")
        << u"Insert SQL"_s << u"Unexpected error occurred during the data generation.\n\nError: 3022 Duplicate key"_s
        << QString() << u"&Show SQL"_s << u"&Close"_s << false;
    QTest::newRow("unknown kind keeps the design texts")
        << u"Colour"_s << u"Question"_s << u"&Yes"_s << u"&No"_s << u"&Cancel"_s << false;
}

void tst_SmallDialogs::questionKinds()
{
    QFETCH(QString, kind);
    QFETCH(QString, question);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, third);
    QFETCH(bool, centred);
    // The answer is preset to 2 so that the check below shows the box sets it back to 0 by the
    // time it is shown.
    gQuestionKind = kind;
    gQuestionAnswer = 2;

    // The second argument is the error text, which only the "Insert SQL" row shows.
    frmQuestion box(nullptr, u"Error: 3022 Duplicate key"_s);
    box.show();

    QCOMPARE(gQuestionAnswer, 0);
    QCOMPARE(box.windowTitle(), u"Kestrova"_s);
    QCOMPARE(labelText(box, u"lblQuestion"_s), question);
    QCOMPARE(bool(box.findChild<QLabel *>(u"lblQuestion"_s)->alignment() & Qt::AlignHCenter), centred);
    auto *cmd1 = box.findChild<QPushButton *>(u"cmd1"_s);
    QCOMPARE(cmd1->isVisible(), !first.isEmpty());
    if (!first.isEmpty()) {
        QCOMPARE(cmd1->text(), first);
    }
    QCOMPARE(box.findChild<QPushButton *>(u"cmd2"_s)->text(), second);
    QCOMPARE(box.findChild<QPushButton *>(u"cmdCancel"_s)->text(), third);
}

void tst_SmallDialogs::questionAnswers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button"); // "" = closed by the window frame
    QTest::addColumn<int>("answer");
    // Four endings for each of three kinds give 12 rows; "Insert SQL" adds two, since its first
    // button is hidden.
    for (const QString &kind : {u"Sort Order"_s, u"Table Sort Order"_s, u"Colour"_s}) {
        QTest::newRow(qPrintable(kind + u": first"_s)) << kind << u"cmd1"_s << 1;
        QTest::newRow(qPrintable(kind + u": second"_s)) << kind << u"cmd2"_s << 2;
        QTest::newRow(qPrintable(kind + u": cancel"_s)) << kind << u"cmdCancel"_s << 0;
        QTest::newRow(qPrintable(kind + u": window closed"_s)) << kind << QString() << 0;
    }
    QTest::newRow("Insert SQL: close") << u"Insert SQL"_s << u"cmdCancel"_s << 0;
    QTest::newRow("Insert SQL: window closed") << u"Insert SQL"_s << QString() << 0;
}

void tst_SmallDialogs::questionAnswers()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    QFETCH(int, answer);
    gQuestionKind = kind;

    frmQuestion box;
    box.show();
    if (button.isEmpty()) {
        // close() ends the box the way the window frame's button does: answer 0 and Rejected.
        box.close();
    } else {
        click<QPushButton>(box, button);
    }

    QCOMPARE(gQuestionAnswer, answer);
    QVERIFY(!box.isVisible());
    // Any non-zero answer accepts the dialog, and 0 rejects it.
    QCOMPARE(box.result(), answer == 0 ? int(QDialog::Rejected) : int(QDialog::Accepted));
    // Answering leaves the kind as it was.
    QCOMPARE(gQuestionKind, kind);
}

void tst_SmallDialogs::aLongRunErrorShowsWholeWithItsLineBreaks()
{
    gQuestionKind = u"Insert SQL"_s;
    // A server's refusal: its own lines, a long one among them, then the table and row the run adds.
    const QString server = u"Error: 1 ERROR: duplicate key value violates unique constraint \"orders_pkey\"\n"
                           "DETAIL: Key (order_id, line_no)=(1, 1) already exists.;\nError while executing the query "
                           "on the connection to the database server that the scenario's target names"_s;
    // The part the run adds uses bare \r as line breaks; the expected text below has each \r as
    // \n, so "\r\rTable: orders" becomes "\n\nTable: orders".
    frmQuestion box(nullptr, server + u"\r\rTable: orders\rColumn: order_id, line_no\rRow: 1\r\rValue: 1, 1"_s);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    auto *label = box.findChild<QLabel *>(u"lblQuestion"_s);
    QCOMPARE(fWithoutBreaks(label->text()),
             u"Unexpected error occurred during the data generation.\n\n"_s + server +
                 u"\n\nTable: orders\nColumn: order_id, line_no\nRow: 1\n\nValue: 1, 1"_s);
    // Every line is inside the box: the label is as tall as its wrapped text, and the box holds it.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
             qPrintable(QString::number(label->height()) + u" < "_s +
                        QString::number(label->heightForWidth(label->width()))));
    // The label's whole rectangle must lie inside the box.
    QVERIFY(box.rect().contains(label->geometry()));
}

void tst_SmallDialogs::aRunErrorOfAnyLengthFitsTheScreen_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("scrolls"); // taller or wider than the screen

    QStringList lines;
    // Sixty message lines, which make the text taller than the screen, so this row expects
    // scrolling.
    for (int i = 1; i <= 60; ++i) {
        lines << u"ERROR: line %1 of the server's message about the row it refused"_s.arg(i);
    }
    // The table, column, row and value part a run appends, with \r breaks; each row adds its own
    // value.
    const QString named = u"\r\rTable: items\rColumn: kind\rRow: 1\r\rValue: "_s;
    QTest::newRow("a server's message of 60 lines") << u"Error: 1 "_s + lines.join(u'\n') + named + u"1"_s << true;
    // A value without blanks breaks where the line ends, rather than being read sideways.
    QTest::newRow("a value of 300 characters without blanks")
        << u"Error: 1265 Data truncated for column 'kind' at row 1 (01000)"_s + named + QString(300, u'v') << false;
    // Long names and a long value that are still expected to fit without scrolling.
    QTest::newRow("a long table, key and value")
        << u"Error: 1062 Duplicate entry"_s + u"\r\rTable: "_s + QString(62, u'T') + u"\rColumn: "_s +
               QString(49, u'K') + u"\rRow: 2\r\rValue: "_s + QString(288, u'v')
        << false;
    QTest::newRow("a short refusal") << u"Error: 3022 Duplicate key"_s << false;
}

void tst_SmallDialogs::aRunErrorOfAnyLengthFitsTheScreen()
{
    QFETCH(QString, error);
    QFETCH(bool, scrolls);
    gQuestionKind = u"Insert SQL"_s;
    frmQuestion box(nullptr, error);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    // availableGeometry leaves out the parts of the screen the desktop reserves, so the box must
    // fit in what remains.
    const QRect available = box.screen()->availableGeometry();
    QVERIFY2(available.contains(box.frameGeometry()),
             qPrintable(u"box %1x%2 at %3,%4 on a screen of %5x%6"_s.arg(box.frameGeometry().width())
                            .arg(box.frameGeometry().height())
                            .arg(box.frameGeometry().x())
                            .arg(box.frameGeometry().y())
                            .arg(available.width())
                            .arg(available.height())));
    // Only these two buttons are checked because the first one is hidden for this kind.
    for (const QString &name : {u"cmd2"_s, u"cmdCancel"_s}) {
        auto *button = box.findChild<QPushButton *>(name);
        QVERIFY2(available.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), qPrintable(name));
    }
    // The whole text is in the box, and what does not fit scrolls inside it.
    QCOMPARE(fWithoutBreaks(labelText(box, u"lblQuestion"_s)),
             u"Unexpected error occurred during the data generation.\n\n"_s + withLineBreaks(error));
    bool scrolled = false;
    // Scrolling is detected in any scroll area of the box, not only the label's; a range above
    // zero means something does not fit.
    for (QAbstractScrollArea *area : box.findChildren<QAbstractScrollArea *>()) {
        scrolled = scrolled || area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
    }
    QCOMPARE(scrolled, scrolls);
    // Closing with the cancel button must give answer 0 and hide the box.
    click<QPushButton>(box, u"cmdCancel"_s);
    QCOMPARE(gQuestionAnswer, 0);
    QVERIFY(!box.isVisible());
}

void tst_SmallDialogs::showSqlShowsTheStatementThenClosesWithTwo()
{
    gQuestionKind = u"Insert SQL"_s;
    // CurrentInsertSQL joins the columns part and the values part with " values (\n" between them:
    // "insert into T\n(\nID\n)" and "7\n)" give the statement checked below.
    modGenerateData::RunState run;
    run.insertColumns = u"insert into T\n(\nID\n)"_s;
    run.insertValues.append(u"7\n)");
    frmQuestion box(nullptr, u"Error: 3022 Duplicate key"_s, modGenerateData::CurrentInsertSQL(run));
    box.show();
    // Show SQL is the second button: it answers 2, closes the box and shows the statement as a
    // single message.
    click<QPushButton>(box, u"cmd2"_s);
    QCOMPARE(gQuestionAnswer, 2);
    QVERIFY(!box.isVisible());
    // The statement the run was building.
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, u"insert into T\n(\nID\n) values (\n7\n)"_s);
}

// ---- Folder chooser ----------------------------------------------------------------------------

void tst_SmallDialogs::folderChooserResultEndsWithSeparator_data()
{
    // start is the folder the chooser opens on, and expected is what it must write back on Select.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("expected");
    // cleanPath drops any trailing separator, so the first row starts without one and the second
    // adds it back.
    const QString folder = QDir::cleanPath(m_dir.path());
    QTest::newRow("folder") << folder << folder + u"/"_s;
    QTest::newRow("folder given with its separator") << folder + u"/"_s << folder + u"/"_s;
    // The root already ends with its separator, which must not be doubled.
    QTest::newRow("root stays as it is") << u"/"_s << u"/"_s;
}

void tst_SmallDialogs::folderChooserResultEndsWithSeparator()
{
    QFETCH(QString, start);
    QFETCH(QString, expected);
    // The caption global becomes the window title.
    gFileControlsCaption = u"Select default folder for Generated SQL Files"_s;
    gFileControlsPath = start;

    frmFileControls chooser;
    chooser.show();
    QCOMPARE(chooser.windowTitle(), u"Select default folder for Generated SQL Files"_s);
    // Opening on a folder that exists raises no message.
    QVERIFY((*m_ui)->messages.isEmpty());
    click<QPushButton>(chooser, u"cmdSelect"_s);

    // Select writes the folder back into the global with exactly one trailing separator.
    QCOMPARE(gFileControlsPath, expected);
    QCOMPARE(chooser.result(), int(QDialog::Accepted));
}

void tst_SmallDialogs::folderChooserOnAMissingFolderSaysSoAndStaysOpen()
{
    // Opening on a missing folder raises one critical message while the dialog stays open, and
    // Select then yields the current directory with a trailing separator.
    gFileControlsPath = m_dir.filePath(u"gone/away"_s);
    frmFileControls chooser;
    chooser.show();

    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, u"Error 76: Path not found"_s);
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Critical);
    QCOMPARE((*m_ui)->lastMessage().title, u"Kestrova"_s);
    QVERIFY(chooser.isVisible());

    click<QPushButton>(chooser, u"cmdSelect"_s);
    QCOMPARE(gFileControlsPath, QDir::cleanPath(QDir::currentPath()) + u"/"_s);
}

void tst_SmallDialogs::folderChooserCancelKeepsThePath()
{
    // The result is not checked here; the findItems count below fails if the folder is missing.
    QDir(m_dir.path()).mkdir(u"Reports"_s);
    gFileControlsPath = m_dir.path();
    frmFileControls chooser;
    chooser.show();

    // Double-clicking a subfolder opens it; Cancel still leaves the path alone.
    auto *dirs = chooser.findChild<QListWidget *>(u"Dir1"_s);
    // Matches any item whose text ends with the folder's name.
    const QList<QListWidgetItem *> found = dirs->findItems(u"Reports"_s, Qt::MatchEndsWith);
    QCOMPARE(found.size(), 1);
    // The item is made current before the clicks so the double-click acts on it.
    dirs->setCurrentItem(found.first());
    const QPoint at = dirs->visualItemRect(found.first()).center();
    QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, at);
    // dirPath follows the opened folder while the global stays untouched until Select.
    QCOMPARE(chooser.dirPath(), QDir::cleanPath(m_dir.filePath(u"Reports"_s)));

    click<QPushButton>(chooser, u"cmdCancel"_s);
    // Cancel leaves the global at the path it was opened with, not at the subfolder.
    QCOMPARE(gFileControlsPath, m_dir.path());
    QCOMPARE(chooser.result(), int(QDialog::Rejected));
}

void tst_SmallDialogs::folderChooserFileTypes()
{
    // Three empty files; each QFile closes when its loop pass ends.
    for (const QString &name : {u"a.txt"_s, u"b.sql"_s, u"README"_s}) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    gFileControlsPath = m_dir.path();
    frmFileControls chooser;
    // The chooser is not shown: its lists are already filled once it is constructed.
    auto *types = chooser.findChild<QComboBox *>(u"cboFileType"_s);
    QStringList items;
    for (int i = 0; i < types->count(); ++i) {
        items << types->itemText(i);
    }
    QCOMPARE(items, (QStringList{u"*.*"_s, u"*.txt"_s, u"*.mdb"_s, u"*.sql"_s, u"*.exe"_s, u"*.xls"_s}));

    auto *files = chooser.findChild<QListWidget *>(u"File1"_s);
    // With "*.*" all three files are listed, including README, which has no extension.
    QCOMPARE(files->count(), 3);
    // Changing the type filters the list at once, leaving only the .sql file.
    types->setCurrentText(u"*.sql"_s);
    QCOMPARE(files->count(), 1);
    QCOMPARE(files->item(0)->text(), u"b.sql"_s);
}

// ---- About box, technical support, splash --------------------------------------------------------

void tst_SmallDialogs::aboutBoxShowsProductAndVersion()
{
    // The version global must appear in the version label.
    gVersion = u"1.00.0001"_s;
    BrellisEABAbout about;
    about.show();
    QCOMPARE(about.windowTitle(), u"About Kestrova"_s);
    QCOMPARE(labelText(about, u"lblTitle"_s), u"Kestrova"_s);
    QCOMPARE(labelText(about, u"lblAddOn"_s), u"Shapewell"_s);
    QVERIFY(labelText(about, u"lblVersion"_s).contains(u"1.00.0001"_s));
    QVERIFY(!about.findChild<QLabel *>(u"picIcon"_s)->pixmap().isNull());
    QCOMPARE(about.findChild<QPushButton *>(u"cmdSysInfo"_s)->text(), u"&System Info..."_s);

    // The close button and OK both hide the box; it is shown again between the two checks.
    click<QToolButton>(about, u"picClose"_s);
    QVERIFY(!about.isVisible());
    about.show();
    click<QPushButton>(about, u"cmdOK"_s);
    QVERIFY(!about.isVisible());
}

void tst_SmallDialogs::systemInfoStartsAnInstalledProgram()
{
    // A stand-in for the system-information program on a PATH of our own.
    const QString bin = m_dir.filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString program = bin + u"/"_s + BrellisEABAbout::systemInformationPrograms().constLast();
    QFile exe(program);
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.write("#!/bin/sh\n");
    exe.close();
    QVERIFY(exe.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds only that folder, so the program found is the script. It is put back right after
    // the click, before any check can return early.
    qputenv("PATH", QFile::encodeName(bin));
    auto runner = std::make_unique<RecordingProcessRunner>();
    RecordingProcessRunner *calls = runner.get();
    // install hands back the runner it replaced, which is reinstalled at the end; calls stays a
    // raw pointer because ownership has moved.
    auto previous = ProcessRunner::install(std::move(runner));

    BrellisEABAbout about;
    about.show();
    click<QPushButton>(about, u"cmdSysInfo"_s);

    qputenv("PATH", oldPath);
    QCOMPARE(calls->calls.size(), 1);
    QCOMPARE(calls->calls.first().program, program);
    // The program is started without waiting for it to end, and no message is raised.
    QVERIFY(!calls->calls.first().waited);
    QVERIFY((*m_ui)->messages.isEmpty());
    ProcessRunner::install(std::move(previous));
}

void tst_SmallDialogs::systemInfoUnavailable()
{
    const QByteArray oldPath = qgetenv("PATH");
    // PATH points at the temporary folder itself, where no candidate program was made.
    qputenv("PATH", QFile::encodeName(m_dir.path()));
    auto runner = std::make_unique<RecordingProcessRunner>();
    RecordingProcessRunner *calls = runner.get();
    auto previous = ProcessRunner::install(std::move(runner));

    BrellisEABAbout about;
    // Called directly, without showing the box: no program starts and one exclamation message is
    // raised.
    about.StartSysInfo();

    qputenv("PATH", oldPath);
    QVERIFY(calls->calls.isEmpty());
    QCOMPARE((*m_ui)->messages.size(), 1);
    QCOMPARE((*m_ui)->lastMessage().text, u"System Information Is Unavailable At This Time"_s);
    QCOMPARE((*m_ui)->lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE((*m_ui)->lastMessage().title, u"Kestrova"_s);
    ProcessRunner::install(std::move(previous));
}

void tst_SmallDialogs::techSupportCloses()
{
    // Both the close button and the close tool button hide the window.
    frmTechSupport support;
    support.show();
    QVERIFY(support.windowTitle().contains(u"Technical Support"_s));
    click<QPushButton>(support, u"cmdClose"_s);
    QVERIFY(!support.isVisible());
    support.show();
    click<QToolButton>(support, u"picClose"_s);
    QVERIFY(!support.isVisible());
}

void tst_SmallDialogs::splashShowsVersionAndGoesOnFirstTick()
{
    gVersion = u"1.00.0001"_s;
    frmSplash splash;
    splash.show();
    // openSplash returns the splash while it is open, and nullptr once the first tick has closed
    // it.
    QCOMPARE(frmSplash::openSplash(), &splash);
    QCOMPARE(labelText(splash, u"lblProductName"_s), u"Kestrova"_s);
    QCOMPARE(labelText(splash, u"lblAddOn"_s), u"Shapewell"_s);
    QVERIFY(labelText(splash, u"lblVersion"_s).contains(u"1.00.0001"_s));
    auto *timer = splash.findChild<QTimer *>(u"tmrSplash"_s);
    QVERIFY(timer != nullptr);
    QCOMPARE(timer->interval(), 1000);

    QVERIFY(!frmMain::isLoaded());
    // Calls the timer's slot by name instead of waiting the second; invokeMethod returns false if
    // no such invokable method exists.
    QVERIFY(QMetaObject::invokeMethod(&splash, "tmrSplash_Timer"));

    QVERIFY(!splash.isVisible());
    QCOMPARE(frmSplash::openSplash(), nullptr);
    QVERIFY(!timer->isActive());
    // The first tick hides the splash, stops its timer, and loads and shows the main window
    // without making it modal.
    QVERIFY(frmMain::isLoaded());
    QVERIFY(frmMain::instance()->isVisible());
    QVERIFY(!frmMain::instance()->isModal());
    // Unloaded so later tests start without a main window.
    frmMain::unload();
}

// Widgets need a full application object, unlike the set-up test.
QTEST_MAIN(tst_SmallDialogs)
#include "tst_smalldialogs.moc"
