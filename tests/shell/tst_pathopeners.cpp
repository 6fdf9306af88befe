/*
 * Checks that the program's places that open a path refuse anything that is not a regular file,
 * and that writers keep an existing file as it was when its folder is locked, its disk is full,
 * its mode is read-only or its bytes were cut short, saying why in each case. `openers()` maps a
 * row name to an `Opener` whose closure drives one place with a path. The `_data` functions make
 * test rows from that table. Each test sets up the hostile path with `NotAFile`, `ReadOnlyFolder`
 * or `TinyDisk`, runs the closure against a `RepositoryFixture`, then compares what the scripted
 * UI was told and what is on disk with what was there before. The regular-file save helpers are
 * also driven directly, with the path taken or its mode changed between open and commit.
 */
#include "NotAFile.h"
#include "OpenerScope.h"
#include "ReadOnlyFolder.h"
#include "TestSupport.h"
#include "TinyDisk.h"

#include "generation/RunState.h"
#include "importers/ImportRequest.h"
#include "importers/modCompanionImport.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/Workbook.h"
#include "schema/modReports.h"
#include "schema/modVersionControl.h"
#include "shell/modCommonHelpers.h"
#include "shell/modJetDatabaseServices.h"
#include "shell/modKestrova.h"
#include "shell/modSequentialFileServices.h"
#include "tools/modSQLBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova;
using namespace Qt::StringLiterals;

namespace
{

//! One place of the program that opens a path: what it is given, and everything it tells the
//! user (message boxes and what it throws).
struct Opener {
    // True for places that write the path. Only these rows are used by the locked-folder,
    // full-disk and read-only tests, and for them a missing path is put in a missing folder.
    bool writes = false;
    //! The name of the file in the program folder that the place opens; empty: any name.
    QString fileName;
    // Drives the place with the path. Closures that call code which throws catch it through
    // `thrown` and pass the text to the fixture's UI, so each row is judged only by what the UI
    // was told.
    std::function<void(test::RepositoryFixture &, const QString &)> open;
};

// Runs the work and returns what it threw as text: for an `Error`, its error line and detail
// joined by a newline; for a standard exception, its `what()` text. It returns an empty string
// when nothing was thrown or `ProgramEnded` was caught.
QString thrown(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Error &e) {
        return e.errorLine() + u"\n"_s + e.detail();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const ProgramEnded &) {
        // Its message box says it all.
    }
    return {};
}

// Creates or truncates the file and writes the bytes. On a failed open the `QVERIFY` records the
// failure and returns from this helper only, so the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

//! A database with the table L to load, and a text file for it, beside the path; made once.
void loaderFiles(const QString &folder)
{
    // The loader rows call this on each run, and the full-disk test runs its opener twice, so an
    // existing database is left alone rather than recreated.
    if (QFileInfo::exists(QDir(folder).filePath(u"t.mdb"_s))) {
        return;
    }
    // The table L has columns Id and Name, to take the one line `1,a` from `l.txt`.
    auto database = db::Database::createFile(QDir(folder).filePath(u"t.mdb"_s));
    database->execute(u"CREATE TABLE [L] ([Id] INTEGER, [Name] TEXT(50))"_s);
    database->close();
    writeFile(QDir(folder).filePath(u"l.txt"_s), "1,a\n");
}

// The folder part of a path, e.g. `/tmp/x/files/target.txt` gives `/tmp/x/files`.
QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

//! The options' report folder.
void reportsIn(const QString &folder)
{
    // Stores the folder as the only `Options` row's `Dir Report`, so a report row writes its fixed
    // file name into the folder of the test's path.
    modKestrova::OpenRepository();
    modKestrova::gRepository->execute(u"delete from [Options]"_s);
    modKestrova::gRepository->execute(u"insert into [Options] ([Dir Report]) values (?)"_s, {folder});
    modKestrova::CloseRepository();
}

const std::map<QString, Opener> &openers()
{
    // Built once and shared by every test. Each `_data` function iterates it in key order, and
    // each test looks its row up by name with `at`.
    static const std::map<QString, Opener> all{
        {u"INI file"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) { thrown([&path] { modKestrova::Main(path, {}); }); }}},
        {u"embedded database"_s,
         {false,
          {},
          [](test::RepositoryFixture &f, const QString &path) {
              f.ui().exclaim(thrown([&path] { db::Database::openFile(path); }));
          }}},
        {u"workbook"_s,
         {false,
          {},
          [](test::RepositoryFixture &f, const QString &path) {
              f.ui().exclaim(thrown([&path] { Workbook::open(path); }));
          }}},
        {u"SQL builder's Open"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              QString text;
              // The opened text lands in a local that is thrown away; only the messages matter.
              modSQLBuilder::LoadSqlFile(path, text);
          }}},
        {u"the editor's View"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              // The scope object stays alive until the closure returns, so it covers the whole
              // editor call.
              const test::OpenerScope opener;
              modCommonHelpers::OpenFileWithEditor(path, true);
          }}},
        {u"loader's text file"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              // The path is the text file. The database `t.mdb` is made beside it, and the path's
              // folder serves as both the database folder and the text folder.
              loaderFiles(folderOf(path));
              modJetDatabaseServices::fLoadTextFileIntoTable(folderOf(path), u"t.mdb"_s, u"L"_s, folderOf(path),
                                                             QFileInfo(path).fileName(), u","_s);
          }}},
        {u"loader's database"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              // Here the path is the database file, and `l.txt` beside it is the text file to
              // load.
              loaderFiles(folderOf(path));
              modJetDatabaseServices::fLoadTextFileIntoTable(folderOf(path), QFileInfo(path).fileName(), u"L"_s,
                                                             folderOf(path), u"l.txt"_s, u","_s);
          }}},
        {u"loader's schema.ini"_s,
         {true, u"schema.ini"_s,
          [](test::RepositoryFixture &, const QString &path) {
              // The path is the text file's `schema.ini`, which the loader writes as it loads
              // `l.txt`. That is why this row writes and has a fixed name.
              loaderFiles(folderOf(path));
              modJetDatabaseServices::fLoadTextFileIntoTable(folderOf(path), u"t.mdb"_s, u"L"_s, folderOf(path),
                                                             u"l.txt"_s, u","_s);
          }}},
        {u"companion tool's export file"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              importers::ImportRequest request;
              request.kind = u"Probewick"_s;
              request.name = u"P"_s;
              request.exportFile = path;
              // The companion import works in this directory, so it is pointed at the path's
              // folder.
              modKestrova::gDBSDirectory = folderOf(path);
              modDatabaseMaintenance::fImportProbewickFile(request);
          }}},
        {u"generated script or data file"_s,
         {true,
          {},
          [](test::RepositoryFixture &f, const QString &path) {
              // Open, one print and close are all inside `thrown`, so a refusal at any of the
              // three reaches the UI.
              f.ui().exclaim(thrown([&path] {
                  modGenerateData::OutputFile out;
                  out.open(path);
                  out.print(u"insert into T"_s);
                  out.close();
              }));
          }}},
        {u"version control's log"_s,
         {true,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              modVersionControl::RunRequest request;
              request.logPath = path;
              // The path is given only as the run's log, so this row tests how the log is opened.
              modVersionControl::fUpdateTargetSchema(request);
          }}},
        {u"report"_s,
         {true, u"KVColDef.htm"_s,
          [](test::RepositoryFixture &, const QString &path) {
              // The report writes `KVColDef.htm` into the options' report folder. The path ends in
              // that name because the row's `fileName` is set.
              reportsIn(folderOf(path));
              const test::OpenerScope opener;
              modReports::DatabaseDefinitionReport();
          }}},
        {u"list of tables report"_s,
         {true, u"KVTables.htm"_s,
          [](test::RepositoryFixture &, const QString &path) {
              reportsIn(folderOf(path));
              const test::OpenerScope opener;
              // The lambda passed to the report sets `gQuestionAnswer` to 1.
              modReports::ListTablesReport([] { modKestrova::gQuestionAnswer = 1; });
          }}},
        {u"SQL builder's Save"_s,
         {true,
          {},
          [](test::RepositoryFixture &, const QString &path) { modSQLBuilder::SaveSqlFile(path, u"select 1"_s); }}},
        {u"model file copy's source"_s,
         {false,
          {},
          [](test::RepositoryFixture &, const QString &path) {
              // The path is the source; it is copied by name into `copies` beside it.
              const QString copies = folderOf(path) + u"/copies"_s;
              QDir().mkpath(copies);
              modSequentialFileServices::Copy_File(QFileInfo(path).fileName(), folderOf(path), copies);
          }}},
        {u"model file copy's destination"_s,
         {true,
          {},
          [](test::RepositoryFixture &f, const QString &path) {
              // The path is the destination. A source with the same name is written into `models`
              // under the fixture folder and copied into the path's folder.
              const QString models = f.folder() + u"/models"_s;
              QDir().mkpath(models);
              writeFile(QDir(models).filePath(QFileInfo(path).fileName()), "data");
              modSequentialFileServices::Copy_File(QFileInfo(path).fileName(), models, folderOf(path));
          }}},
        {u"new embedded database"_s,
         {true,
          {},
          [](test::RepositoryFixture &, const QString &path) { modJetDatabaseServices::fCreateJetDatabase(path); }}},
    };
    return all;
}

} // namespace

// Test slots run by QtTest. Each `_data` slot supplies the rows for the slot of the same name.
class tst_PathOpeners : public QObject
{
    Q_OBJECT

private slots:
    void aPathThatNamesNoFileIsRefusedAtOnceWithItsKind_data();
    void aPathThatNamesNoFileIsRefusedAtOnceWithItsKind();
    void theLoaderLeavesSchemaIniAsItWasWhenItsFileIsRefused_data();
    void theLoaderLeavesSchemaIniAsItWasWhenItsFileIsRefused();
    void whatTakesASavesPathBeforeItsCommitIsLeftThere_data();
    void whatTakesASavesPathBeforeItsCommitIsLeftThere();
    void aFullDiskKeepsEveryWrittenFileAsItWasAndSaysWhy_data();
    void aFullDiskKeepsEveryWrittenFileAsItWasAndSaysWhy();
    void aFileWrittenWithoutRenameIsCheckedOnTheDisk();
    void aFileLeftShorterThanWrittenIsNoFinishedFile_data();
    void aFileLeftShorterThanWrittenIsNoFinishedFile();
    void aFolderThatCannotBeWrittenKeepsEveryFileAndSaysWhy_data();
    void aFolderThatCannotBeWrittenKeepsEveryFileAndSaysWhy();
    void aFileItsOwnerMadeReadOnlyIsNotSavedOver();
    void everyWriterKeepsAFileItsOwnerMadeReadOnly_data();
    void everyWriterKeepsAFileItsOwnerMadeReadOnly();
    void aFileMadeReadOnlyWhileItsSaveIsWrittenIsKept();
};

// One row per opener and `NotAFile` kind, plus one `missing` row per opener except the
// `schema.ini` loader.
void tst_PathOpeners::aPathThatNamesNoFileIsRefusedAtOnceWithItsKind_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("kind"); // what NotAFile makes, or "missing"
    for (const auto &[name, opener] : openers()) {
        for (const QString &kind : test::everyNotAFileKind()) {
            QTest::addRow("%s: a %s", qPrintable(name), qPrintable(kind)) << name << kind;
        }
        // A missing schema.ini is made, and its folder is the text file's.
        if (opener.fileName != u"schema.ini"_s) {
            // A writer's missing row names a missing folder, since a writer would simply create a
            // missing file.
            QTest::addRow("%s: %s", qPrintable(name), opener.writes ? "in a missing folder" : "missing")
                << name << u"missing"_s;
        }
    }
}

void tst_PathOpeners::aPathThatNamesNoFileIsRefusedAtOnceWithItsKind()
{
    QFETCH(QString, opener);
    QFETCH(QString, kind);
    const Opener &place = openers().at(opener);
    test::RepositoryFixture f;
    QVERIFY(f.isValid());
    const QString folder = QDir(f.folder()).filePath(u"files"_s);
    QVERIFY(QDir().mkpath(folder));
    // Places with a fixed file name get a path ending in it; the rest use `target.txt`.
    const QString name = place.fileName.isEmpty() ? u"target.txt"_s : place.fileName;
    const bool missing = kind == u"missing"_s;
    // A writer makes a missing file; it is refused when its folder is missing.
    const QString path = QDir(folder).filePath(missing && place.writes ? u"gone/"_s + name : name);
    std::unique_ptr<test::NotAFile> notAFile;
    if (!missing) {
        // Some places open a repository or a database first: a busy machine is given time for
        // that before the pipe's other end is opened.
        notAFile = std::make_unique<test::NotAFile>(kind, path, std::chrono::seconds(3));
        QVERIFY(notAFile->isValid());
    }

    // The time taken and `released()` both show whether the opener blocked on the path rather than
    // refusing it before opening.
    QElapsedTimer timer;
    timer.start();
    place.open(f, path);
    const qint64 elapsed = timer.elapsed();

    QStringList shown;
    for (const auto &message : f.ui().messages) {
        shown << message.text;
    }
    const QString told = shown.join(u"\n"_s);
    // The opener must finish within the 3 seconds given to `NotAFile`, and before `NotAFile` has
    // released the path. An open that blocks on the path fails both checks.
    QVERIFY2(elapsed < 3000 && !(notAFile && notAFile->released()), "it waited on the path");
    if (missing) {
        // A writer may name the folder that is missing.
        QVERIFY2(told.contains(place.writes ? folderOf(path) : path), qPrintable(u"not named: "_s + told));
        QVERIFY(!QFileInfo::exists(path));
    } else {
        // The exact refusal, e.g. `'<path>' is a <kind>, not a file.` with the row's kind word as
        // given.
        const QString refusal = u"'"_s + path + u"' is a "_s + kind + u", not a file."_s;
        QVERIFY2(told.contains(refusal), qPrintable(told));
        QVERIFY2(notAFile->isIntact(), "the path was changed");
    }
}

void tst_PathOpeners::theLoaderLeavesSchemaIniAsItWasWhenItsFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : test::everyNotAFileKind()) {
        QTest::newRow(qPrintable(kind)) << kind;
    }
    QTest::newRow("missing") << u"missing"_s;
}

// The loader's text file `p.txt` is either not a file or missing. The loader must return false and
// leave the `schema.ini` already in the folder byte for byte as it was.
void tst_PathOpeners::theLoaderLeavesSchemaIniAsItWasWhenItsFileIsRefused()
{
    QFETCH(QString, kind);
    test::RepositoryFixture f;
    QVERIFY(f.isValid());
    const QString folder = f.folder();
    loaderFiles(folder);
    const QByteArray before = "[other.txt]\nColNameHeader = False\n";
    writeFile(QDir(folder).filePath(u"schema.ini"_s), before);
    std::unique_ptr<test::NotAFile> notAFile;
    if (kind != u"missing"_s) {
        notAFile = std::make_unique<test::NotAFile>(kind, QDir(folder).filePath(u"p.txt"_s));
        QVERIFY(notAFile->isValid());
    }
    // Both the table and the text folder are the fixture folder, so a rewritten `schema.ini` would
    // land on the file written above.
    QVERIFY(!modJetDatabaseServices::fLoadTextFileIntoTable(folder, u"t.mdb"_s, u"L"_s, folder, u"p.txt"_s, u","_s));
    QFile ini(QDir(folder).filePath(u"schema.ini"_s));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
}

void tst_PathOpeners::whatTakesASavesPathBeforeItsCommitIsLeftThere_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : test::everyNotAFileKind()) {
        QTest::addRow("a %s", qPrintable(kind)) << kind;
    }
}

// `openRegularSaveFile` opens the save while the path is free. The path is then replaced by a
// `NotAFile` before `commitRegularSaveFile`, which must refuse it by kind and leave it intact.
void tst_PathOpeners::whatTakesASavesPathBeforeItsCommitIsLeftThere()
{
    // The path was free when the save opened; something else took it while the file was written.
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"saved.txt"_s);
    QSaveFile file(path);
    QString refusal;
    QVERIFY2(openRegularSaveFile(file, &refusal), qPrintable(refusal));
    // `select 1\n` is 9 bytes.
    QCOMPARE(file.write("select 1\n"), 9);
    const test::NotAFile taken(kind, path);
    QVERIFY(taken.isValid());

    QVERIFY(!commitRegularSaveFile(file, &refusal));
    QCOMPARE(refusal, u"'"_s + path + u"' is a "_s + kind + u", not a file."_s);
    QVERIFY2(taken.isIntact(), "the path was changed");
    // Nor is the temporary file left beside it.
    const QStringList left =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only the taken path itself and `saved.txt.device` may remain; the save's temporary file must
    // be gone.
    for (const QString &name : left) {
        QVERIFY2(name == u"saved.txt"_s || name == u"saved.txt.device"_s, qPrintable(name));
    }
}

void tst_PathOpeners::aFileLeftShorterThanWrittenIsNoFinishedFile_data()
{
    // False writes the file in place and checks it with `finishWriting`; true goes through
    // `saveRegularFile` over an existing file.
    QTest::addColumn<bool>("saved"); // through a temporary file put in place, or written in place
    QTest::newRow("written in place") << false;
    QTest::newRow("saved over an earlier file") << true;
}

void tst_PathOpeners::aFileLeftShorterThanWrittenIsNoFinishedFile()
{
    // Every byte was handed to the system, which took them all, and the file holds fewer: cut by
    // another program, or dropped by a file system that counts late. Only its size tells.
    QFETCH(bool, saved);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"written.txt"_s);
    const QByteArray bytes = "REPOSITORY=here\n";
    // Writes all 16 bytes of `REPOSITORY=here\n`, flushes them to the descriptor, then cuts the
    // file to 4 bytes, giving the message below.
    const auto cut = [&bytes](QFileDevice &file) {
        QVERIFY(file.write(bytes) == bytes.size() && file.flush());
        QCOMPARE(::ftruncate(file.handle(), 4), 0);
    };
    const QString why = u"Only 4 of the 16 bytes written reached the file."_s;
    // In place: a new file, cut after flushing, and `finishWriting` must report the short size.
    if (!saved) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        cut(file);
        QString reason;
        QVERIFY(!finishWriting(file, &reason));
        QCOMPARE(reason, why);
        return;
    }
    // Saved over an earlier file: that file's content must survive the failed save, and no
    // temporary file may remain.
    writeFile(path, "earlier");
    QString reason;
    QVERIFY(!saveRegularFile(
        path,
        [&cut](QIODevice &out, QString &) {
            // The writer callback relies on `saveRegularFile` handing it a file device, so the
            // descriptor can be cut.
            cut(static_cast<QFileDevice &>(out));
            return true;
        },
        &reason));
    QCOMPARE(reason, why);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"written.txt"_s});
}

// Only writers are tested against a folder that cannot be written.
void tst_PathOpeners::aFolderThatCannotBeWrittenKeepsEveryFileAndSaysWhy_data()
{
    QTest::addColumn<QString>("opener");
    for (const auto &[name, opener] : openers()) {
        if (opener.writes) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
}

// The row is skipped, and passes, where a read-only folder cannot be made.
void tst_PathOpeners::aFolderThatCannotBeWrittenKeepsEveryFileAndSaysWhy()
{
    QFETCH(QString, opener);
    test::ReadOnlyFolder locked;
    if (!locked.isHere()) {
        return;
    }
    const Opener &place = openers().at(opener);
    test::RepositoryFixture f;
    QVERIFY(f.isValid());
    // The loader's text file is in the folder; its database, which takes the rows, is not.
    loaderFiles(f.folder());
    // A symbolic link in the locked folder points at the database in the writable fixture folder,
    // so the load's inserts into `L` can still be written.
    QVERIFY(QFile::link(QDir(f.folder()).filePath(u"t.mdb"_s), locked.filePath(u"t.mdb"_s)));
    locked.put(u"l.txt"_s, "1,a\n");
    // CRLF content shaped like a `schema.ini`, so the loader row starts from a real earlier file.
    const QByteArray before = "[other.txt]\r\nColNameHeader = False\r\n";
    const QString path = locked.put(place.fileName.isEmpty() ? u"target.txt"_s : place.fileName, before);
    const QStringList files = QDir(locked.folder()).entryList(QDir::Files | QDir::Hidden);
    QStringList told;
    // Questions with Yes/No buttons are answered Yes and left out of what was told, so a replace
    // question does not stop the write from being tried.
    f.ui().observer = [&told](const ScriptedUi::Message &message) -> std::optional<MsgAnswer> {
        if (message.buttons == MsgButtons::YesNo) {
            return MsgAnswer::Yes;
        }
        told << message.text;
        return std::nullopt;
    };
    // Everything is put in place before the folder is locked. After this, any file created,
    // removed or rewritten shows in the checks below.
    QVERIFY(locked.lock());

    place.open(f, path);
    const QString shown = told.join(u"\n"_s);
    // The message must name the path and carry the system's reason text.
    QVERIFY2(shown.contains(path) && shown.contains(u"Permission denied"_s), qPrintable(shown));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    QCOMPARE(QDir(locked.folder()).entryList(QDir::Files | QDir::Hidden), files);
}

// The file's mode is set to read-only for all. `saveRegularFile` must refuse it by that mode and
// leave both its content and the folder as they were.
void tst_PathOpeners::aFileItsOwnerMadeReadOnlyIsNotSavedOver()
{
    // Refused by its mode even for a process that could write it anyway (root's).
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"kept.sql"_s);
    writeFile(path, "mine");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QString why;
    QVERIFY(!saveRegularFile(path, QByteArray("select 1\n"), &why));
    QCOMPARE(why, u"Existing file "_s + path + u" is not writable"_s);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.sql"_s});
}

void tst_PathOpeners::everyWriterKeepsAFileItsOwnerMadeReadOnly_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<int>("mode");
    for (const auto &[name, opener] : openers()) {
        if (opener.writes) {
            // Two read-only modes per writer: read-only for all, and read-only for the owner
            // alone.
            QTest::addRow("%s of mode 0444", qPrintable(name)) << name << 0444;
            QTest::addRow("%s of mode 0400", qPrintable(name)) << name << 0400;
        }
    }
}

void tst_PathOpeners::everyWriterKeepsAFileItsOwnerMadeReadOnly()
{
    // Refused by its mode even where the process could write it anyway (root's), by each writer
    // alike, and before the question whether to replace it.
    QFETCH(QString, opener);
    QFETCH(int, mode);
    const Opener &place = openers().at(opener);
    test::RepositoryFixture f;
    QVERIFY(f.isValid());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    loaderFiles(folder.path());
    const QByteArray before = "[other.txt]\r\nColNameHeader = False\r\n";
    const QString path = folder.filePath(place.fileName.isEmpty() ? u"kept.txt"_s : place.fileName);
    writeFile(path, before);
    // `chmod` is used so the mode is exactly the row's value.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    const QFile::Permissions permissions = QFile::permissions(path);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QStringList told;
    f.ui().observer = [&told](const ScriptedUi::Message &message) -> std::optional<MsgAnswer> {
        told << message.text;
        // Unlike the other observers, this one also records Yes/No questions, so the check below
        // can see that no replace question came before the refusal.
        return message.buttons == MsgButtons::YesNo ? std::optional(MsgAnswer::Yes) : std::nullopt;
    };

    place.open(f, path);
    const QString shown = told.join(u"\n"_s);
    QVERIFY2(shown.contains(u"Existing file "_s + path + u" is not writable"_s), qPrintable(shown));
    QVERIFY2(!shown.contains(u"Do you want to replace it?"_s), qPrintable(shown));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    // The refusal must not touch the file's mode either.
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);
}

// The file is writable when its save opens and is made read-only before the commit. The commit
// must then refuse and keep the file and its mode.
void tst_PathOpeners::aFileMadeReadOnlyWhileItsSaveIsWrittenIsKept()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"kept.sql"_s);
    writeFile(path, "mine");
    QSaveFile file(path);
    QString refusal;
    QVERIFY2(openRegularSaveFile(file, &refusal), qPrintable(refusal));
    QCOMPARE(file.write("select 1\n"), 9);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QFile::Permissions permissions = QFile::permissions(path);

    QVERIFY(!commitRegularSaveFile(file, &refusal));
    QCOMPARE(refusal, u"Existing file "_s + path + u" is not writable"_s);
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
    QCOMPARE(QFile::permissions(path), permissions);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.sql"_s});
}

// Defines `main` for the test class. The moc include supplies the `Q_OBJECT` code for the class
// declared in this file.
QTEST_MAIN(tst_PathOpeners)
#include "tst_pathopeners.moc"

void tst_PathOpeners::aFullDiskKeepsEveryWrittenFileAsItWasAndSaysWhy_data()
{
    // Writers only, less the new database, whose writes the database engine checks itself.
    QTest::addColumn<QString>("opener");
    for (const auto &[name, opener] : openers()) {
        // The database engine checks what it writes itself.
        if (opener.writes && name != u"new embedded database"_s) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
}

void tst_PathOpeners::aFullDiskKeepsEveryWrittenFileAsItWasAndSaysWhy()
{
    QFETCH(QString, opener);
    // The row is skipped, and passes, where the small disk cannot be made.
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    const Opener &place = openers().at(opener);
    test::RepositoryFixture f;
    QVERIFY(f.isValid());
    // The loader's text file is on the disk; its database, which takes the rows, is not.
    loaderFiles(f.folder());
    // The database is linked from the fixture folder, so it stays outside the full disk while
    // `l.txt` is on it.
    QVERIFY(QFile::link(QDir(f.folder()).filePath(u"t.mdb"_s), disk.filePath(u"t.mdb"_s)));
    disk.put(u"l.txt"_s, "1,a\n");
    // Far below the 16 KB that a file buffers before it writes anything.
    const QByteArray before = "[other.txt]\r\nColNameHeader = False\r\n";
    const QString path = disk.put(place.fileName.isEmpty() ? u"target.txt"_s : place.fileName, before);
    const QStringList files = QDir(disk.folder()).entryList(QDir::Files);
    // What is told, less the question whether to replace the file, which is answered Yes.
    QStringList told;
    // Every non-question message must carry the program's title `Kestrova`.
    QSet<QString> titles;
    f.ui().observer = [&told, &titles](const ScriptedUi::Message &message) -> std::optional<MsgAnswer> {
        if (message.buttons == MsgButtons::YesNo) {
            return MsgAnswer::Yes;
        }
        told << message.text;
        titles << message.title;
        return std::nullopt;
    };
    // The disk is filled after the files are in place, so the run itself finds no room.
    QVERIFY(disk.fill());

    place.open(f, path);
    const QString shown = told.join(u"\n"_s);
    QVERIFY2(shown.contains(path) && shown.contains(u"No space left on device"_s), qPrintable(shown));
    // The set must hold exactly that one title.
    QCOMPARE(titles, QSet<QString>{u"Kestrova"_s});
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), before);
    kept.close();
    // Nor is a temporary file left beside it.
    QCOMPARE(QDir(disk.folder()).entryList(QDir::Files), files);

    // With room on the disk the same save puts its own content in place, and says nothing of it.
    disk.makeRoom();
    told.clear();
    place.open(f, path);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray after = written.readAll();
    // The file must now hold the writer's own content, not the earlier content.
    QVERIFY2(!after.isEmpty() && after != before, after.constData());
    QVERIFY2(!told.join(u"\n"_s).contains(path), qPrintable(told.join(u"\n"_s)));
}

// Writes a new file on a full disk. `write` reports all 16 bytes because they are buffered, so
// only `finishWriting` finds the lack of space.
void tst_PathOpeners::aFileWrittenWithoutRenameIsCheckedOnTheDisk()
{
    // A file made new in place (the program folder's INI file) is checked by the same routine.
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    QVERIFY(disk.fill());
    QFile file(disk.filePath(u"new.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(file.write("REPOSITORY=here\n"), 16);
    QString why;
    QVERIFY(!finishWriting(file, &why));
    QCOMPARE(why, u"No space left on device"_s);
    file.close();
    // Removed so that the `NewOnly` open below can create it again.
    QVERIFY(QFile::remove(file.fileName()));

    disk.makeRoom();
    QFile again(disk.filePath(u"new.ini"_s));
    QVERIFY(again.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    QCOMPARE(again.write("REPOSITORY=here\n"), 16);
    QVERIFY2(finishWriting(again, &why), qPrintable(why));
    again.close();
    // With room, all 16 written bytes are on the disk.
    QCOMPARE(QFileInfo(again.fileName()).size(), 16);
}
