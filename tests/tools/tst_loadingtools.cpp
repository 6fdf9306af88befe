#include "Controls.h"
#include "ScenarioFixture.h"
#include "TinyDisk.h"

#include "platform/Database.h"
#include "shell/frmMain.h"
#include "shell/modKestrova.h"
#include "tools/frmCreateLoadFile.h"
#include "tools/frmLoadTable.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace kestrova;
using namespace kestrova::modKestrova;
using namespace Qt::StringLiterals;
using test::control;
using test::ScenarioFixture;

namespace
{

QString text(QWidget &form, const QString &name)
{
    return control<QLineEdit>(form, name)->text();
}

void fill(QWidget &form, const QString &name, const QString &value)
{
    control<QLineEdit>(form, name)->setText(value);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class tst_LoadingTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loaderStartsFromTheDefinition_data();
    void loaderStartsFromTheDefinition();
    void loaderReportsTheFirstUnusableField_data();
    void loaderReportsTheFirstUnusableField();
    void loaderLoadsAGeneratedFileOfOneHundredThousandRows();
    void aBadRowLoadsNothingAndNamesTheLine_data();
    void aBadRowLoadsNothingAndNamesTheLine();
    void aFullDiskKeepsSchemaIniAndLoadsNothing();
    void builderWritesTheLoadFileOfEachDbms();
    void builderWithoutATableRuleWritesNothing();
    void aFullDiskKeepsTheLoadFileAndSaysWhy();
    void embeddedLoaderLoadsWhatTheJetLoadFileDescribes();
    void browsingStartsInTheFieldsFolderOrTheOptions();
    void aFailedCommandIsShownAndTheWindowGoesOn_data();
    void aFailedCommandIsShownAndTheWindowGoesOn();
    void commandsOpenTheLoadingTools();
    void aStoredDelimiterLongerThanItsBoxIsShownWhole();

private:
    //! An embedded database with the table [Sales] (Id, Name, Amount, Sold) in the temporary folder.
    QString makeTargetDatabase();
    //! Shows the loader without a definition and loads the text file into [Sales] of the database.
    static void load(frmLoadTable &form, const QString &database, const QString &file);

    std::unique_ptr<ScenarioFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_LoadingTools::init()
{
    frmMain::unload();
    m_fx = std::make_unique<ScenarioFixture>();
    QVERIFY(m_fx->isValid());
    m_dir = std::make_unique<QTemporaryDir>();
    if (m_fx->count(u"Options"_s) == 0) {
        m_fx->execute(u"insert into [Options] ([Output File Delimiter]) values (',')"_s);
    }
    m_fx->execute(u"update [Options] set [Output File Delimiter] = '|', [Dir Output Text Files] = ?"_s,
                  {QVariant(m_dir->path() + u"/"_s)});
    m_fx->makeCurrent(ScenarioFixture::Sales, ScenarioFixture::InsertScenario);
}

void tst_LoadingTools::cleanup()
{
    frmMain::unload();
    m_fx.reset();
    m_dir.reset();
}

QString tst_LoadingTools::makeTargetDatabase()
{
    const QString path = m_dir->filePath(u"target.mdb"_s);
    auto database = db::Database::createFile(path);
    database->execute(u"CREATE TABLE [Sales] ([Id] INTEGER, [Name] TEXT(20), [Amount] DOUBLE, [Sold] DATETIME)"_s);
    database->close();
    return path;
}

void tst_LoadingTools::load(frmLoadTable &form, const QString &database, const QString &file)
{
    gDBSId = 0;
    form.show();
    fill(form, u"txtDatabase"_s, database);
    fill(form, u"txtTable"_s, u"Sales"_s);
    fill(form, u"txtFile"_s, file);
    QTest::mouseClick(control<QPushButton>(form, u"cmdLoad"_s), Qt::LeftButton);
}

void tst_LoadingTools::loaderStartsFromTheDefinition_data()
{
    QTest::addColumn<QString>("source"); // "" no definition open
    QTest::addColumn<QStringList>("fields");
    const QString run = u"/runs/DataFile1.txt"_s;
    QTest::newRow("no definition open") << QString() << QStringList{QString(), QString(), QString(), u"|"_s};
    QTest::newRow("read from a database") << u"D"_s << QStringList{u"/jet/target.mdb"_s, QString(), run, u"|"_s};
    // The first table rule of the scenario as the rules run, ORDERS before CUSTOMER.
    QTest::newRow("companion test tool") << u"T"_s << QStringList{u"/jet/target.mdb"_s, u"ORDERS"_s, run, u"|"_s};
    QTest::newRow("companion report tool") << u"R"_s << QStringList{u"/jet/target.mdb"_s, u"TestCases"_s, run, u"|"_s};
}

void tst_LoadingTools::loaderStartsFromTheDefinition()
{
    QFETCH(QString, source);
    QFETCH(QStringList, fields);
    m_fx->execute(u"update [Database Connection] set [MDB File] = '/jet/target.mdb', [Table] = 'TestCases' "
                  "where [Id] = 2"_s);
    m_fx->execute(u"update [TSO Insert Table Rule] set [Sort Order] = 0 where [FK DBS Id] = 1 and [FK TSO Id] = 1 "
                  "and [Id] = 2"_s);
    if (source.isEmpty()) {
        gDBSId = 0;
    }
    gDBSSource = source;
    frmLoadTable form(nullptr, u"/runs/DataFile1.txt"_s);
    form.show();
    QCOMPARE(form.windowTitle(), u"Load Microsoft Jet Table"_s);
    const QStringList shown{text(form, u"txtDatabase"_s), text(form, u"txtTable"_s), text(form, u"txtFile"_s),
                            text(form, u"txtDelimiter"_s)};
    QCOMPARE(shown, fields);
    QVERIFY(m_fx->ui().messages.isEmpty());
}

void tst_LoadingTools::aStoredDelimiterLongerThanItsBoxIsShownWhole()
{
    // The options keep a delimiter of two; both tools show it as it is and say why they cannot use it.
    m_fx->execute(u"update [Options] set [Output File Delimiter] = '||'"_s);
    gTTRId = 2;
    frmCreateLoadFile builder;
    builder.show();
    QCOMPARE(text(builder, u"txtDelimiter"_s), u"||"_s);

    frmLoadTable loader(nullptr, u"/runs/DataFile1.txt"_s);
    loader.show();
    QCOMPARE(text(loader, u"txtDelimiter"_s), u"||"_s);
    fill(loader, u"txtDatabase"_s, makeTargetDatabase());
    fill(loader, u"txtTable"_s, u"Sales"_s);
    const QString data = m_dir->filePath(u"sales.txt"_s);
    QFile file(data);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("1||Ann||2.5||2024-01-01\n");
    file.close();
    fill(loader, u"txtFile"_s, data);
    QTest::mouseClick(control<QPushButton>(loader, u"cmdLoad"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"The delimiter must be one printable character that is not a quote"_s);
    QCOMPARE(text(loader, u"txtDelimiter"_s), u"||"_s);
}

void tst_LoadingTools::loaderReportsTheFirstUnusableField_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty") << QStringList{QString(), QString(), QString(), QString()} << u"txtDatabase"_s
                               << u"Please enter the name and path of the database file"_s;
    QTest::newRow("blank table") << QStringList{u"a.mdb"_s, u"  "_s, QString(), u","_s} << u"txtTable"_s
                                 << u"Please enter the name of the table to be loaded with data"_s;
    QTest::newRow("no file") << QStringList{u"a.mdb"_s, u"T"_s, QString(), u","_s} << u"txtFile"_s
                             << u"Please enter the name and path of the delimited text data file"_s;
    QTest::newRow("blank delimiter") << QStringList{u"a.mdb"_s, u"T"_s, u"f.txt"_s, u" "_s} << u"txtDelimiter"_s
                                     << u"Please enter the delimiter that is used in the delimited text data file"_s;
    QTest::newRow("quote delimiter") << QStringList{u"a.mdb"_s, u"T"_s, u"f.txt"_s, u"\""_s} << u"txtDelimiter"_s
                                     << u"The delimiter must be one printable character that is not a quote"_s;
}

void tst_LoadingTools::loaderReportsTheFirstUnusableField()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, focus);
    QFETCH(QString, message);
    gDBSId = 0;
    frmLoadTable form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QStringList names{u"txtDatabase"_s, u"txtTable"_s, u"txtFile"_s, u"txtDelimiter"_s};
    for (int i = 0; i < names.size(); ++i) {
        fill(form, names[i], fields[i]);
    }
    QTest::mouseClick(control<QPushButton>(form, u"cmdLoad"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text, message);
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(form.focusWidget()->objectName(), focus);
    QCOMPARE(control<QPushButton>(form, u"cmdCancel"_s)->text(), u"&Cancel"_s);
}

void tst_LoadingTools::loaderLoadsAGeneratedFileOfOneHundredThousandRows()
{
    const QString database = makeTargetDatabase();
    const int rows = 100000;
    QFile data(m_dir->filePath(u"DataFile1.txt"_s));
    QVERIFY(data.open(QIODevice::WriteOnly));
    QByteArray content;
    for (int i = 1; i <= rows; ++i) {
        content += QByteArray::number(i) + "|Name " + QByteArray::number(i) + "|" + QByteArray::number(i * 0.5) +
                   "|2026-12-" + QByteArray::number(1 + i % 28).rightJustified(2, '0') + " 10:30:00\n";
    }
    data.write(content);
    data.close();

    frmLoadTable form;
    load(form, database, data.fileName());
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Table loaded"_s);
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Information);
    QCOMPARE(control<QPushButton>(form, u"cmdCancel"_s)->text(), u"    &Close"_s);
    QVERIFY(form.isVisible());

    auto target = db::Database::openFile(database);
    QCOMPARE(target->scalar(u"SELECT COUNT(*) FROM [Sales]"_s).toInt(), rows);
    QCOMPARE(target->scalar(u"SELECT SUM([Id]) FROM [Sales]"_s).toLongLong(), qint64(rows) * (rows + 1) / 2);
    QCOMPARE(target->scalar(u"SELECT SUM([Amount]) FROM [Sales]"_s).toDouble(), qint64(rows) * (rows + 1) / 4.0);
    auto last = target->openRecordset(u"SELECT * FROM [Sales] WHERE [Id] = ?"_s, {rows});
    QCOMPARE(last.text(u"Name"_s), u"Name 100000"_s);
    QCOMPARE(last.value(u"Sold"_s).toDateTime(), QDateTime(QDate(2026, 12, 1 + rows % 28), QTime(10, 30)));
}

void tst_LoadingTools::aBadRowLoadsNothingAndNamesTheLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where");
    QTest::newRow("no number")
        << QByteArray("1|a|1.5|2026-12-01\n2|b|2.5|2026-12-02\n3|c|not a number|2026-12-03\n4|d|4|2026-12-04\n")
        << u"line 3, field Amount: not a number"_s;
    // A date in no form a run writes is not guessed at.
    QTest::newRow("no date of the run's forms")
        << QByteArray("1|a|1.5|2026-12-01\n2|b|2.5|12/31/2026 7:00\n") << u"line 2, field Sold: 12/31/2026 7:00"_s;
}

void tst_LoadingTools::aBadRowLoadsNothingAndNamesTheLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, where);
    const QString database = makeTargetDatabase();
    QFile data(m_dir->filePath(u"bad.txt"_s));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write(content);
    data.close();

    frmLoadTable form;
    load(form, database, data.fileName());
    // One message says that nothing was loaded and why; a file to mend is no unexpected error.
    QCOMPARE(m_fx->ui().messages.size(), 1);
    const QString failure = m_fx->ui().lastMessage().text;
    QVERIFY2(failure.startsWith(u"Table not loaded\r\r"_s), qPrintable(failure));
    QVERIFY2(failure.contains(where), qPrintable(failure));
    QCOMPARE(m_fx->ui().lastMessage().icon, MsgIcon::Exclamation);
    QCOMPARE(control<QPushButton>(form, u"cmdCancel"_s)->text(), u"&Cancel"_s);
    auto target = db::Database::openFile(database);
    QCOMPARE(target->scalar(u"SELECT COUNT(*) FROM [Sales]"_s).toInt(), 0);
}

void tst_LoadingTools::aFullDiskKeepsSchemaIniAndLoadsNothing()
{
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    const QString database = makeTargetDatabase();
    const QString data = disk.put(u"sales.txt"_s, "1|a|1.5|2026-12-01\n");
    // Another tool's section, which the loader keeps when it adds its own.
    const QByteArray before = "[other.txt]\r\nColNameHeader = False\r\nFormat=CSVDelimited\r\n";
    const QString ini = disk.put(u"schema.ini"_s, before);
    QVERIFY(disk.fill());

    frmLoadTable form;
    load(form, database, data);
    QCOMPARE(m_fx->ui().messages.size(), 1);
    const QString failure = m_fx->ui().lastMessage().text;
    QVERIFY2(failure.startsWith(u"Table not loaded\r\r"_s), qPrintable(failure));
    QVERIFY2(failure.contains(ini + u": No space left on device"_s), qPrintable(failure));
    QCOMPARE(readFile(ini).toUtf8(), before);
    QCOMPARE(db::Database::openFile(database)->scalar(u"SELECT COUNT(*) FROM [Sales]"_s).toInt(), 0);

    disk.makeRoom();
    QTest::mouseClick(control<QPushButton>(form, u"cmdLoad"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Table loaded"_s);
    QVERIFY2(readFile(ini).startsWith(QString::fromUtf8(before)) && readFile(ini).contains(u"[sales.txt]"_s),
             qPrintable(readFile(ini)));
    QCOMPARE(db::Database::openFile(database)->scalar(u"SELECT COUNT(*) FROM [Sales]"_s).toInt(), 1);
}

void tst_LoadingTools::builderWritesTheLoadFileOfEachDbms()
{
    m_fx->execute(u"update [Column] set [Kestrova Size] = 9 where [FK DBS Id] = 1"_s);
    m_fx->execute(u"update [TSO Insert Column Rule] set [Flag Exclude] = 1 where [FK DBS Id] = 1 and [FK TSO Id] = 1 "
                  "and [FK TTR Id] = 2 and [FK COL Id] = 4"_s);
    gTTRId = 2;
    frmCreateLoadFile form;
    form.show();
    QCOMPARE(form.windowTitle(), u"Create a Load File"_s);
    QCOMPARE(control<QLabel>(form, u"lblTable"_s)->text(), u"ORDERS"_s);
    auto *dbms = control<QComboBox>(form, u"cboDatabase"_s);
    QCOMPARE(dbms->currentText(), u"DB2 Universal Database"_s);
    QCOMPARE(text(form, u"txtDelimiter"_s), u"|"_s);
    const QString folder = m_dir->path() + u"/"_s;
    QCOMPARE(text(form, u"txtTextFile"_s), folder + u"LoadFile.txt"_s);

    const struct {
        const char16_t *dbms;
        const char16_t *file;
        const char16_t *line; // the line that names the columns' first part
    } cases[] = {
        {u"DB2 Universal Database", u"LoadFile.txt", u"(ORDER_ID,CUST_ID,ORDER_DATE)"},
        {u"Jet", u"schema.ini", u"Col3=\"ORDER_DATE\" datetime"},
        {u"MS/SQL Server", u"LoadFile.fmt", u"3\tSQLCHAR\t0\t9\t\"\\n\"\t3\tORDER_DATE"},
        {u"Oracle", u"LoadFile.ctl", u"ORDER_DATE)"},
    };
    for (const auto &c : cases) {
        // A typed name gives way to the DBMS's default.
        fill(form, u"txtTextFile"_s, u"/elsewhere/mine.txt"_s);
        dbms->setCurrentIndex(dbms->findText(QString::fromUtf16(c.dbms)));
        emit dbms->activated(dbms->currentIndex());
        const QString path = folder + QString::fromUtf16(c.file);
        QCOMPARE(text(form, u"txtTextFile"_s), path);
        QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
        QVERIFY2(readFile(path).split(u'\n').contains(QString::fromUtf16(c.line)), qPrintable(readFile(path)));
    }
    QVERIFY(m_fx->ui().messages.isEmpty());
    QCOMPARE(control<QPushButton>(form, u"cmdClose"_s)->text(), u"    &Close"_s);
    QVERIFY(control<QToolButton>(form, u"picClose"_s)->isVisible());

    // Writing again to the same file asks first; No keeps it.
    QFile::remove(folder + u"LoadFile.ctl"_s);
    QFile keep(folder + u"LoadFile.ctl"_s);
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();
    m_fx->ui().answer(MsgAnswer::No);
    QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, folder + u"LoadFile.ctl already exists. Do you want to replace it?"_s);
    QCOMPARE(readFile(folder + u"LoadFile.ctl"_s), u"mine"_s);
}

void tst_LoadingTools::builderWithoutATableRuleWritesNothing()
{
    gTTRId = 99;
    frmCreateLoadFile form;
    form.show();
    QCOMPARE(control<QLabel>(form, u"lblTable"_s)->text(), QString());
    QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().messages.size(), 1);
    QCOMPARE(m_fx->ui().lastMessage().text,
             u"Cannot find the table of the selected table rule. No load file was written."_s);
    QVERIFY(!QFile::exists(text(form, u"txtTextFile"_s)));
    QCOMPARE(control<QPushButton>(form, u"cmdClose"_s)->text(), u"&Cancel"_s);

    // A bad delimiter is refused before anything is read.
    gTTRId = 2;
    fill(form, u"txtDelimiter"_s, u"\""_s);
    QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"The delimiter must be one printable character that is not a quote"_s);
    QVERIFY(!QFile::exists(text(form, u"txtTextFile"_s)));
}

void tst_LoadingTools::aFullDiskKeepsTheLoadFileAndSaysWhy()
{
    test::TinyDisk disk;
    if (!disk.isHere()) {
        return;
    }
    gTTRId = 2;
    const QString path = disk.put(u"LoadFile.ctl"_s, "mine");
    QVERIFY(disk.fill());

    frmCreateLoadFile form;
    form.show();
    auto *dbms = control<QComboBox>(form, u"cboDatabase"_s);
    dbms->setCurrentIndex(dbms->findText(u"Oracle"_s));
    fill(form, u"txtTextFile"_s, path);
    m_fx->ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Cannot open the file: "_s + path + u"\r\rNo space left on device"_s);
    QCOMPARE(readFile(path), u"mine"_s);
    QCOMPARE(control<QPushButton>(form, u"cmdClose"_s)->text(), u"&Cancel"_s);

    disk.makeRoom();
    m_fx->ui().answer(MsgAnswer::Yes);
    QTest::mouseClick(control<QPushButton>(form, u"cmdCreate"_s), Qt::LeftButton);
    QVERIFY2(readFile(path).contains(u"INTO TABLE ORDERS"_s), qPrintable(readFile(path)));
    QCOMPARE(control<QPushButton>(form, u"cmdClose"_s)->text(), u"    &Close"_s);
}

void tst_LoadingTools::embeddedLoaderLoadsWhatTheJetLoadFileDescribes()
{
    // CUSTOMER (rule 1) without its picture, NAME before CUST_ID.
    m_fx->execute(u"update [Column] set [Kestrova Size] = 9 where [FK DBS Id] = 1"_s);
    m_fx->execute(u"update [TSO Insert Column Rule] set [Flag Exclude] = 1 where [FK DBS Id] = 1 and [FK TSO Id] = 1 "
                  "and [FK TTR Id] = 1 and [FK COL Id] = 3"_s);
    m_fx->execute(u"update [TSO Insert Column Rule] set [Sort Order] = 3 - [FK COL Id] where [FK DBS Id] = 1 and "
                  "[FK TSO Id] = 1 and [FK TTR Id] = 1 and [FK COL Id] < 3"_s);
    gTTRId = 1;
    frmCreateLoadFile builder;
    builder.show();
    auto *dbms = control<QComboBox>(builder, u"cboDatabase"_s);
    dbms->setCurrentIndex(dbms->findText(u"Jet"_s));
    QTest::mouseClick(control<QPushButton>(builder, u"cmdCreate"_s), Qt::LeftButton);
    const QString schemaIni = m_dir->filePath(u"schema.ini"_s);
    // The user names the data file in place of the placeholder.
    const QString written = readFile(schemaIni).replace(u"EnterYourDataFileHere"_s, u"customers.txt"_s);
    const auto colLines = [](const QString &ini) {
        QStringList names;
        for (const QString &line : ini.split(u'\n')) {
            if (line.contains(QRegularExpression(u"^Col\\d+="_s))) {
                names << line.section(u'"', 1, 1);
            }
        }
        return names;
    };
    QCOMPARE(colLines(written), (QStringList{u"NAME"_s, u"CUST_ID"_s}));
    QFile edited(schemaIni);
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write(written.toUtf8());
    edited.close();

    const QString database = m_dir->filePath(u"jet.mdb"_s);
    {
        auto target = db::Database::createFile(database);
        target->execute(u"CREATE TABLE [CUSTOMER] ([NAME] TEXT(9), [CUST_ID] INTEGER)"_s);
    }
    QFile data(m_dir->filePath(u"customers.txt"_s));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.write("Ann|1\nBob|2\n");
    data.close();
    gDBSId = 0;
    frmLoadTable loader;
    loader.show();
    fill(loader, u"txtDatabase"_s, database);
    fill(loader, u"txtTable"_s, u"CUSTOMER"_s);
    fill(loader, u"txtFile"_s, data.fileName());
    QTest::mouseClick(control<QPushButton>(loader, u"cmdLoad"_s), Qt::LeftButton);
    QCOMPARE(m_fx->ui().lastMessage().text, u"Table loaded"_s);
    QCOMPARE(colLines(readFile(schemaIni)), colLines(written));
    auto target = db::Database::openFile(database);
    QCOMPARE(target->scalar(u"SELECT GROUP_CONCAT([NAME] || ':' || [CUST_ID]) FROM [CUSTOMER]"_s).toString(),
             u"Ann:1,Bob:2"_s);
}

void tst_LoadingTools::browsingStartsInTheFieldsFolderOrTheOptions()
{
    m_fx->execute(u"update [Options] set [Dir Jet MDB] = '/jet/'"_s);
    gDBSId = 0;
    frmLoadTable loader;
    loader.show();
    m_fx->ui().file(u"/jet/chosen.mdb"_s);
    QTest::mouseClick(control<QPushButton>(loader, u"cmdBrowseDB"_s), Qt::LeftButton);
    QCOMPARE(text(loader, u"txtDatabase"_s), u"/jet/chosen.mdb"_s);
    fill(loader, u"txtFile"_s, u"/runs/one.txt"_s);
    m_fx->ui().file(QString()); // cancelled
    QTest::mouseClick(control<QPushButton>(loader, u"cmdBrowseFile"_s), Qt::LeftButton);
    QCOMPARE(text(loader, u"txtFile"_s), u"/runs/one.txt"_s);

    gTTRId = 2;
    frmCreateLoadFile builder;
    builder.show();
    auto *dbms = control<QComboBox>(builder, u"cboDatabase"_s);
    dbms->setCurrentIndex(dbms->findText(u"Jet"_s));
    fill(builder, u"txtTextFile"_s, QString());
    m_fx->ui().file(u"/loads/schema.ini"_s);
    QTest::mouseClick(control<QPushButton>(builder, u"cmdBrowseFile"_s), Qt::LeftButton);
    QCOMPARE(text(builder, u"txtTextFile"_s), u"/loads/schema.ini"_s);

    const auto &shown = m_fx->ui().fileDialogs;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].title, u"Select target database"_s);
    QCOMPARE(shown[0].folder, u"/jet/"_s);
    QCOMPARE(shown[1].title, u"Select delimited text file"_s);
    QCOMPARE(shown[1].folder, u"/runs/"_s);
    QCOMPARE(shown[2].title, u"Select file"_s);
    QCOMPARE(shown[2].folder, m_dir->path() + u"/"_s);
    QVERIFY(shown[2].filter.startsWith(u"schema.ini (schema.ini)"_s));
}

void tst_LoadingTools::aFailedCommandIsShownAndTheWindowGoesOn_data()
{
    QTest::addColumn<bool>("loader");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("loader, database") << true << u"cmdBrowseDB"_s << u"txtDatabase"_s
                                      << u"Unexpected error occurred loading Jet table."_s;
    QTest::newRow("loader, data file") << true << u"cmdBrowseFile"_s << u"txtFile"_s
                                       << u"Unexpected error occurred loading Jet table."_s;
    QTest::newRow("load file builder") << false << u"cmdBrowseFile"_s << u"txtTextFile"_s
                                       << u"Unexpected error occurred creating the load file."_s;
}

void tst_LoadingTools::aFailedCommandIsShownAndTheWindowGoesOn()
{
    QFETCH(bool, loader);
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, firstLine);
    gDBSId = 0;
    gTTRId = 2;
    std::unique_ptr<QDialog> form;
    if (loader) {
        form = std::make_unique<frmLoadTable>();
    } else {
        form = std::make_unique<frmCreateLoadFile>();
    }
    form->show();
    fill(*form, field, QString());
    // An empty field sends the file dialog to the options' folder, which can no longer be read.
    m_fx->execute(u"drop table [Options]"_s);
    const qsizetype before = m_fx->ui().messages.size();
    QTest::mouseClick(control<QPushButton>(*form, button), Qt::LeftButton);
    QCOMPARE(m_fx->ui().messages.size(), before + 1);
    QVERIFY2(m_fx->ui().lastMessage().text.startsWith(firstLine), qPrintable(m_fx->ui().lastMessage().text));
    QVERIFY(m_fx->ui().fileDialogs.isEmpty());
    QVERIFY(form->isVisible());
}

void tst_LoadingTools::commandsOpenTheLoadingTools()
{
    frmMain *main = frmMain::load();
    main->show();
    // Without a run window the loader takes the file a run of the definition would start with.
    gDBSSource = u"T"_s;
    QString delimiter;
    QString file;
    m_fx->ui().dialog([&delimiter, &file](QDialog &dialog) {
        delimiter = text(dialog, u"txtDelimiter"_s);
        file = text(dialog, u"txtFile"_s);
        QTest::mouseClick(control<QPushButton>(dialog, u"cmdCancel"_s), Qt::LeftButton);
        return dialog.result();
    });
    QVERIFY(main->tool(u"ID_LoadTable"_s)->isEnabled());
    main->tool(u"ID_LoadTable"_s)->trigger();
    QCOMPARE(m_fx->ui().dialogsShown, QStringList{u"frmLoadTable"_s});
    QCOMPARE(delimiter, u"|"_s);
    QCOMPARE(file, m_dir->path() + u"/DataFile1.txt"_s);
}

QTEST_MAIN(tst_LoadingTools)
#include "tst_loadingtools.moc"
