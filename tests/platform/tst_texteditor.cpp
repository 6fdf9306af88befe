/*
 * Tests the TextEditor helpers that turn a desktop application entry into the command that opens
 * one file. Table rows check how a single entry's Exec line becomes an argument list. The other
 * tests write entries into a temporary directory and point XDG_DATA_HOME and XDG_DATA_DIRS at
 * temporary directories, so only those entries are seen, then ask which command opens a file.
 * initTestCase runs first, before any test changes the environment, so m_types still holds the
 * desktop's own MIME directory.
 */
#include "platform/TextEditor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrova;
using namespace Qt::StringLiterals;

//! Finding the desktop's text editor in its application entries.
class tst_TextEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anEntryGivesItsCommandForTheFile_data();
    void anEntryGivesItsCommandForTheFile();
    void theEditorIsAnApplicationOfPlainTextThatHasAWindow();
    void withoutSuchAnApplicationThereIsNoEditor();
    void aDocumentOpensOnlyInAnApplicationOfItsType_data();
    void aDocumentOpensOnlyInAnApplicationOfItsType();

private:
    //! The desktop's file types, found before a test puts the applications elsewhere.
    QString m_types;
    void writeEntry(const QTemporaryDir &home, const QString &name, const QString &text);
};

void tst_TextEditor::initTestCase()
{
    // Looked up once, while the data directories are still the desktop's own. The tests below
    // repoint them and never set them back, so a later lookup could find nothing.
    m_types = QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"mime"_s, QStandardPaths::LocateDirectory);
}

void tst_TextEditor::anEntryGivesItsCommandForTheFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("command");
    // The name holds a space, and each row expects it as one element of the list: a field code is
    // replaced by a whole argument, never by text that is split again.
    const QString file = u"/out/run 1.sql"_s;
    QTest::newRow("file code") << u"[Desktop Entry]\nExec=mousepad %F\n"_s << QStringList{u"mousepad"_s, file};
    QTest::newRow("address code") << u"[Desktop Entry]\nExec=gedit %U\n"_s << QStringList{u"gedit"_s, file};
    // The quoted program path keeps its space, the option stays where it is, %i gives no argument
    // and %f gives the file.
    QTest::newRow("options and icon code") << u"[Desktop Entry]\nExec=\"/opt/my editor/ed\" --new-window %i %f\n"_s
                                           << QStringList{u"/opt/my editor/ed"_s, u"--new-window"_s, file};
    // With no field code in Exec, the file is still added after the command.
    QTest::newRow("no file code") << u"[Desktop Entry]\nExec=leafpad\n"_s << QStringList{u"leafpad"_s, file};
    // This row and the three below expect an empty list: a terminal program, a hidden entry, no
    // Exec at all, or an Exec found only under a group other than [Desktop Entry].
    QTest::newRow("terminal program") << u"[Desktop Entry]\nExec=vim %F\nTerminal=true\n"_s << QStringList{};
    QTest::newRow("hidden entry") << u"[Desktop Entry]\nExec=ed %f\nHidden=true\n"_s << QStringList{};
    QTest::newRow("no command") << u"[Desktop Entry]\nName=Editor\n"_s << QStringList{};
    QTest::newRow("command of another group")
        << u"[Desktop Entry]\nName=Editor\n[Desktop Action new]\nExec=ed --new %f\n"_s << QStringList{};
}

void tst_TextEditor::anEntryGivesItsCommandForTheFile()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, command);
    QCOMPARE(TextEditor::entryCommand(entry, u"/out/run 1.sql"_s), command);
}

// QVERIFY inside this helper returns only from the helper, so a failed open does not stop the
// calling test. The QFile closes when it goes out of scope, before the entry is looked up.
void tst_TextEditor::writeEntry(const QTemporaryDir &home, const QString &name, const QString &text)
{
    QDir(home.path()).mkpath(u"applications"_s);
    QFile file(home.filePath(u"applications/"_s + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

void tst_TextEditor::theEditorIsAnApplicationOfPlainTextThatHasAWindow()
{
    QTemporaryDir home;
    QTemporaryDir none;
    // The first three entries each fail for one reason: a terminal program, a type of image/png,
    // or a program not on PATH. Only d-editor is left, and its program is true, which is on PATH.
    writeEntry(home, u"a-terminal.desktop"_s, u"[Desktop Entry]\nExec=vi %F\nTerminal=true\nMimeType=text/plain;\n"_s);
    writeEntry(home, u"b-viewer.desktop"_s, u"[Desktop Entry]\nExec=cat %f\nMimeType=image/png;\n"_s);
    writeEntry(home, u"c-missing.desktop"_s, u"[Desktop Entry]\nExec=no-such-editor-here %f\nMimeType=text/plain;\n"_s);
    writeEntry(home, u"d-editor.desktop"_s, u"[Desktop Entry]\nExec=true %F\nMimeType=text/x-c;text/plain;\n"_s);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", none.path().toUtf8());
    QCOMPARE(TextEditor::command(u"/out/a.sql"_s), (QStringList{u"true"_s, u"/out/a.sql"_s}));
}

void tst_TextEditor::withoutSuchAnApplicationThereIsNoEditor()
{
    QTemporaryDir home;
    QTemporaryDir none;
    writeEntry(home, u"vim.desktop"_s, u"[Desktop Entry]\nExec=vim %F\nTerminal=true\nMimeType=text/plain;\n"_s);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", none.path().toUtf8());
    QVERIFY(TextEditor::command(u"/out/a.txt"_s).isEmpty());
}

void tst_TextEditor::aDocumentOpensOnlyInAnApplicationOfItsType_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("a report, with a browser")
        << u"/out/KVColDef.htm"_s << QStringList{u"true"_s, u"--new-tab"_s, u"/out/KVColDef.htm"_s};
    // Only a text editor is there, which takes no workbook: nothing opens it.
    QTest::newRow("a workbook, without a spreadsheet application") << u"/in/values.xlsx"_s << QStringList{};
    QTest::newRow("a file of no known type") << u"/in/values.zzq"_s << QStringList{};
}

void tst_TextEditor::aDocumentOpensOnlyInAnApplicationOfItsType()
{
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    // The desktop's file types stay; only its applications are the test's.
    QVERIFY(!m_types.isEmpty());
    QTemporaryDir home;
    QTemporaryDir none;
    // A symbolic link, so that file types are still found under the new data home while the system
    // data directory is empty.
    QVERIFY(QFile::link(m_types, home.filePath(u"mime"_s)));
    writeEntry(home, u"browser.desktop"_s, u"[Desktop Entry]\nExec=true --new-tab %U\nMimeType=text/html;\n"_s);
    writeEntry(home, u"editor.desktop"_s, u"[Desktop Entry]\nExec=true %F\nMimeType=text/plain;\n"_s);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", none.path().toUtf8());
    // Emptying the configuration directories keeps the user's default-application settings from
    // choosing an entry other than the two written here.
    qputenv("XDG_CONFIG_HOME", none.path().toUtf8());
    qputenv("XDG_CONFIG_DIRS", none.path().toUtf8());
    QCOMPARE(TextEditor::documentCommand(file), command);
}

QTEST_GUILESS_MAIN(tst_TextEditor)
#include "tst_texteditor.moc"
