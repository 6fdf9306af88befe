#include "scenarios/modTestScenarioMaintenance.h"

#include "options/OptionsRecord.h"
#include "platform/Errors.h"
#include "platform/UiService.h"
#include "scenarios/RuleOrder.h"
#include "scenarios/RuleRows.h"
#include "scenarios/modDTRmaintenance.h"
#include "scenarios/modTTRandRTDmaintenance.h"
#include "shell/WindowEvents.h"
#include "shell/modKestrova.h"
#include "shell/modSequentialFileServices.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kestrova::modTestScenarioMaintenance
{

using namespace modKestrova;
using namespace Qt::StringLiterals;
using ruleRows::key;

namespace
{

constexpr int MaxNameLength = 50;
const QString SystemName = u"System"_s;

int currentTab()
{
    return windows().scenarioTab();
}

//! A working-set failure shows the error's own text in a plain box.
void showErrorText(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    ui().msgBox(error != nullptr ? error->description() : QString::fromLocal8Bit(e.what()));
}

void readSetTables(db::Recordset tables, QList<SetTable> &into)
{
    for (; !tables.eof(); tables.moveNext()) {
        into.append(
            {static_cast<long>(tables.number(u"Id"_s)), tables.text(u"Name"_s), tables.text(u"COOLGen Entity Name"_s)});
    }
}

QString scenarioFolder(const QString &name)
{
    return gDBSDirectory + u"/"_s + name + u".tso"_s;
}

//! A folder or file of the scenario's path exists, in any letter case: the definition folder
//! must stay usable on a file system that ignores case.
bool folderTaken(const QString &name)
{
    if (QFileInfo::exists(scenarioFolder(name))) {
        return true;
    }
    const QString entry = name + u".tso"_s;
    const QStringList entries =
        QDir(gDBSDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &existing : entries) {
        if (existing.compare(entry, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

//! The name is "System" or that of a scenario of the definition, without regard to case.
bool nameTaken(db::Database &db, const QString &name)
{
    if (name.compare(SystemName, Qt::CaseInsensitive) == 0) {
        return true;
    }
    db::Recordset rs = db.openRecordset(u"SELECT [Name] FROM [Test Scenario] WHERE [FK DBS Id] = ?"_s, {key(gDBSId)});
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.text(u"Name"_s).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

RepositoryError nameExists(const QString &name)
{
    return RepositoryError(ErrorNumber::Generic, u"Scenario name '"_s + name + u"' already exists."_s);
}

//! Makes a new scenario folder; an existing one is an error, as is a missing definition folder.
void makeScenarioFolder(const QString &folder)
{
    if (QFileInfo::exists(folder)) {
        throw Error(ErrorNumber::PathFileAccess, u"Path/File access error"_s, folder);
    }
    if (!QDir().mkdir(folder)) {
        const bool parentMissing = !QFileInfo(QFileInfo(folder).path()).isDir();
        throw Error(parentMissing ? ErrorNumber::PathNotFound : ErrorNumber::PathFileAccess,
                    parentMissing ? u"Path not found"_s : u"Path/File access error"_s, folder);
    }
}

//! Only a scenario's own folder is ever emptied or removed.
bool isScenarioFolder(const QString &folder)
{
    return folder.endsWith(u".tso"_s, Qt::CaseInsensitive) && QFileInfo(folder).isDir();
}

//! Copies the rows of one scenario to another in a single statement; `fields` are copied as
//! stored, the definition and the new scenario are set.
void copyRows(db::Database &db, const QString &table, const QStringList &fields, long fromTSOId, long toTSOId)
{
    QStringList names;
    for (const QString &field : fields) {
        names << u"["_s + field + u"]"_s;
    }
    const QString list = names.join(u", "_s);
    db.execute(u"INSERT INTO ["_s + table + u"] ([FK DBS Id], [FK TSO Id], "_s + list + u") SELECT ?, ?, "_s + list +
                   u" FROM ["_s + table + u"] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?"_s,
               {key(gDBSId), key(toTSOId), key(gDBSId), key(fromTSOId)});
}

} // namespace

std::optional<QString> askScenarioName(const QString &title, const QString &defaultText)
{
    const QString prompt = currentTab() == 0 ? u"Enter the new Insert Data Scenario name: "_s
                                             : u"Enter the new Delete Data Scenario name: "_s;
    QString text = defaultText;
    for (;;) {
        const std::optional<QString> answer = ui().inputBox(prompt, title, text);
        if (!answer || answer->isEmpty()) {
            return std::nullopt;
        }
        text = *answer;
        if (text.size() > MaxNameLength) {
            ui().exclaim(u"Scenario name may not be greater than 50 characters."_s);
            continue;
        }
        if (text.contains(u'/') || text.contains(u'\\')) {
            ui().exclaim(u"Scenario name may not contain '/' or '\\'."_s);
            continue;
        }
        if (folderTaken(text)) {
            ui().exclaim(u"Scenario path '"_s + scenarioFolder(text) + u"' already exists."_s);
            continue;
        }
        bool taken = false;
        {
            RepositoryScope repository;
            taken = nameTaken(repository.db(), text);
        }
        if (taken) {
            ui().exclaim(nameExists(text).description());
            continue;
        }
        return text;
    }
}

void CreateTestScenario(QString &scenarioName, bool openEditor)
{
    if (scenarioName.isEmpty()) {
        const std::optional<QString> name = askScenarioName(u"Kestrova"_s, {});
        if (!name) {
            return;
        }
        scenarioName = *name;
    }
    const long previousId = gTSOId;
    const QString previousType = gTSOType;
    QString folder;
    bool folderMade = false;
    bool committed = false;
    try {
        BusyCursor busy;
        ruleRows::requireOpenDefinition();
        const int tab = currentTab();
        {
            RepositoryScope repository;
            db::Database &db = repository.db();
            db::Transaction transaction(db);
            const QVariant highest =
                db.scalar(u"SELECT MAX([Id]) FROM [Test Scenario] WHERE [FK DBS Id] = ?"_s, {key(gDBSId)});
            // The definition procedures make the default scenario first, under its own name.
            const bool isDefault = highest.isNull() && scenarioName.compare(SystemName, Qt::CaseInsensitive) == 0;
            if (isDefault) {
                gTSOId = 0;
                gTSOType = u"0"_s;
            } else {
                if (nameTaken(db, scenarioName)) {
                    throw nameExists(scenarioName);
                }
                gTSOId = highest.isNull() ? 1 : std::max(1L, static_cast<long>(highest.toLongLong()) + 1);
                gTSOType = tab == 0 ? u"I"_s : u"D"_s;
            }
            ruleRows::insertRow(db, u"Test Scenario"_s,
                                {{u"Id"_s, key(gTSOId)},
                                 {u"Name"_s, scenarioName},
                                 {u"FK DBS Id"_s, key(gDBSId)},
                                 {u"Type"_s, gTSOType}});
            LinkAllTablesToScenario();
            if (!isDefault) {
                folder = scenarioFolder(scenarioName);
                makeScenarioFolder(folder);
                folderMade = true;
            }
            transaction.commit();
            committed = true;
        }
        if (gTSOId >= 1) {
            gTSOName = scenarioName;
            gTSODirectory = folder;
            windows().scenarioListed(tab, scenarioName, gTSOId, QDateTime::currentDateTime(), true);
            gMainState = OpenWithTSO;
            windows().refreshToolStates();
        }
    } catch (const std::exception &e) {
        if (!committed) {
            if (folderMade) {
                QDir().rmdir(folder);
            }
            gTSOId = previousId;
            gTSOType = previousType;
        }
        ShowUnexpectedError(u"Unexpected error occurred creating the Test Scenario"_s, e);
        return;
    }
    if (openEditor) {
        windows().showRuleEditor();
    }
}

void RenameTestScenario()
{
    if (gTSOId < 1) {
        return; // the default scenario keeps its name
    }
    const std::optional<QString> name = askScenarioName(u"Kestrova - Rename Scenario"_s, gTSOName);
    if (!name) {
        return;
    }
    const QString oldPath = scenarioFolder(gTSOName);
    const QString newPath = scenarioFolder(*name);
    bool moved = false;
    try {
        BusyCursor busy;
        ruleRows::requireOpenDefinition();
        // The folder moves first: a folder that cannot move leaves the scenario as it was.
        if (!QFileInfo(oldPath).isDir()) {
            throw Error(ErrorNumber::FileNotFound, u"File not found"_s, oldPath);
        }
        if (!QDir().rename(oldPath, newPath)) {
            throw Error(ErrorNumber::PathFileAccess, u"Path/File access error"_s, oldPath);
        }
        moved = true;
        {
            RepositoryScope repository;
            db::Database &db = repository.db();
            db::Transaction transaction(db);
            const qint64 changed =
                db.execute(u"UPDATE [Test Scenario] SET [Name] = ? WHERE [Id] = ? AND [FK DBS Id] = ?"_s,
                           {*name, key(gTSOId), key(gDBSId)});
            if (changed != 1) {
                throw noCurrentRecord(u"Test Scenario "_s + QString::number(gTSOId));
            }
            transaction.commit();
        }
        moved = false;
        windows().scenarioRenamed(gTSOId, *name);
        gTSOName = *name;
        gTSODirectory = newPath;
    } catch (const std::exception &e) {
        if (moved) {
            QDir().rename(newPath, oldPath);
        }
        ShowUnexpectedError(u"Unexpected error occurred renaming the Test Scenario"_s, e);
    }
}

void SelectScenarioByName()
{
    RepositoryScope repository;
    // The default scenario is never listed, so a list click never means it.
    db::Recordset rs = repository.db().openRecordset(
        u"SELECT [Id], [Name], [Type] FROM [Test Scenario] WHERE [FK DBS Id] = ? AND [Id] > 0 ORDER BY [Id]"_s,
        {key(gDBSId)});
    int found = -1;
    for (; !rs.eof(); rs.moveNext()) {
        const QString name = rs.text(u"Name"_s);
        if (name == gTSOName) {
            found = rs.absolutePosition();
            break;
        }
        if (found < 0 && name.compare(gTSOName, Qt::CaseInsensitive) == 0) {
            found = rs.absolutePosition();
        }
    }
    if (found >= 0) {
        rs.move(found);
        gTSOId = static_cast<long>(rs.number(u"Id"_s));
        gTSOType = rs.text(u"Type"_s);
    }
}

void deleteScenarioRows(long tsoId)
{
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    const QString where = u"[FK DBS Id] = ? AND [FK TSO Id] = ?"_s;
    const QVariantList keys = {key(gDBSId), key(tsoId)};
    ruleRows::deleteValueSourceConnections(db, where, keys);
    for (const QString &table :
         {u"Value Source"_s, u"resolver TTR dependency"_s, u"TSO Insert Column Rule"_s, u"TSO Insert Table Rule"_s,
          u"TSO Delete Table Rule"_s, u"resolver Test Scenario Table"_s}) {
        db.execute(u"DELETE FROM ["_s + table + u"] WHERE "_s + where, keys);
    }
    db.execute(u"DELETE FROM [Test Scenario] WHERE [Id] = ? AND [FK DBS Id] = ?"_s, {key(tsoId), key(gDBSId)});
    transaction.commit();
}

bool removeScenarioFolder(const QString &folder)
{
    if (!isScenarioFolder(folder)) {
        return !QFileInfo::exists(folder);
    }
    try {
        QString path = folder;
        modSequentialFileServices::EmptyFolder(path);
    } catch (const Error &) {
        // A file that cannot go keeps the folder; the caller learns it from the result.
    }
    return QDir().rmdir(folder);
}

void DeleteTestScenario()
{
    BusyCursor busy;
    if (gTSOId < 1) {
        throw RepositoryError(ErrorNumber::Generic, u"No Test Scenario is selected."_s);
    }
    {
        RepositoryScope repository;
        db::Transaction transaction(repository.db());
        deleteScenarioRows(gTSOId);
        // The files go before the rows are committed: a file in use keeps the scenario whole.
        if (isScenarioFolder(gTSODirectory)) {
            QString folder = gTSODirectory;
            modSequentialFileServices::EmptyFolder(folder);
        }
        transaction.commit();
    }
    // A folder that still holds sub-folders stays; the scenario is gone all the same.
    if (isScenarioFolder(gTSODirectory)) {
        QDir().rmdir(gTSODirectory);
    }
    if (gMainState == OpenWithTSO) {
        gMainState = OpenNoTSO;
    }
}

void LinkAllTablesToScenario()
{
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    repository.db().execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
                            "SELECT ?, ?, [Id] FROM [Table] WHERE [FK DBS Id] = ? ORDER BY [Name]"_s,
                            {key(gDBSId), key(gTSOId), key(gDBSId)});
}

void CreateDefaultScenarioRules()
{
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);
    long start = 1;
    long end = 100;
    const optionsRecord::StoredOptions options = optionsRecord::ReadStoredOptions();
    if (options.stored) {
        start = options.startRange;
        end = options.endRange;
    }
    db::Recordset links = db.openRecordset(u"SELECT [FK TAB Id] FROM [resolver Test Scenario Table] "
                                           "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? ORDER BY [FK TAB Id]"_s,
                                           {key(gDBSId), key(gTSOId)});
    for (; !links.eof(); links.moveNext()) {
        const long tableId = static_cast<long>(links.number(u"FK TAB Id"_s));
        if (gTSOType == u"I"_s) {
            modTTRandRTDmaintenance::fCreateInsertTableRule(tableId, start, end, true);
        } else if (gTSOType == u"D"_s) {
            modDTRmaintenance::fCreateDeleteTableRule(tableId);
        }
    }
    transaction.commit();
}

void SaveTestScenarioAs()
{
    const std::optional<QString> name = askScenarioName(u"Kestrova - Scenario Save As"_s, gTSOName);
    if (!name) {
        return;
    }
    const QString folder = scenarioFolder(*name);
    const QString previousType = gTSOType;
    bool folderMade = false;
    bool committed = false;
    try {
        BusyCursor busy;
        ruleRows::requireOpenDefinition();
        const int tab = currentTab();
        long newId = 0;
        {
            RepositoryScope repository;
            db::Database &db = repository.db();
            db::Transaction transaction(db);
            newId = std::max(1L, ruleRows::nextId(db, u"SELECT MAX([Id]) FROM [Test Scenario] WHERE [FK DBS Id] = ?"_s,
                                                  {key(gDBSId)}));
            if (nameTaken(db, *name)) {
                throw nameExists(*name);
            }
            gTSOType = tab == 0 ? u"I"_s : u"D"_s;
            ruleRows::insertRow(
                db, u"Test Scenario"_s,
                {{u"Id"_s, key(newId)}, {u"Name"_s, *name}, {u"FK DBS Id"_s, key(gDBSId)}, {u"Type"_s, gTSOType}});
            CopyScenarioRules(gTSOId, newId);
            makeScenarioFolder(folder);
            folderMade = true;
            transaction.commit();
            committed = true;
        }
        windows().scenarioListed(tab, *name, newId, QDateTime::currentDateTime(), false);
    } catch (const std::exception &e) {
        if (!committed) {
            if (folderMade) {
                QDir().rmdir(folder);
            }
            gTSOType = previousType;
        }
        ShowUnexpectedError(u"Unexpected error occurred Saving As the new Test Scenario"_s, e);
    }
}

void CopyScenarioRules(long fromTSOId, long toTSOId)
{
    ruleRows::requireOpenDefinition();
    RepositoryScope repository;
    db::Database &db = repository.db();
    db::Transaction transaction(db);

    db::Recordset sources = db.openRecordset(u"SELECT * FROM [Value Source] WHERE [FK DBS Id] = ? AND [FK TSO Id] = ? "
                                             "ORDER BY [FK TTR Id], [FK TCR Id]"_s,
                                             {key(gDBSId), key(fromTSOId)});
    for (; !sources.eof(); sources.moveNext()) {
        ruleRows::copyValueSource(db, sources,
                                  {{u"FK TCR Id"_s, sources.value(u"FK TCR Id"_s)},
                                   {u"FK TTR Id"_s, sources.value(u"FK TTR Id"_s)},
                                   {u"FK COL Id"_s, sources.value(u"FK COL Id"_s)},
                                   {u"FK TAB Id"_s, sources.value(u"FK TAB Id"_s)},
                                   {u"FK DBS Id"_s, key(gDBSId)},
                                   {u"FK TSO Id"_s, key(toTSOId)}});
    }
    copyRows(db, u"resolver TTR dependency"_s,
             {u"FK Child TTR Id"_s, u"FK Child TAB Id"_s, u"FK Child COL Id"_s, u"FK Parent TTR Id"_s,
              u"FK Parent TAB Id"_s, u"FK Parent COL Id"_s, u"Increment parent count"_s,
              u"Quantity children per parent"_s},
             fromTSOId, toTSOId);
    copyRows(db, u"TSO Insert Column Rule"_s,
             {u"Id"_s,
              u"Code Generate Data Type"_s,
              u"Flag Exclude"_s,
              u"Flag Column Unique"_s,
              u"Flag Compound Column Unique"_s,
              u"Constant Value"_s,
              u"Status"_s,
              u"Fill The Column"_s,
              u"Concat Value with Id"_s,
              u"Generated Value Too Large"_s,
              u"Date Time Increment"_s,
              u"Code Output Datetime Edit Pattern"_s,
              u"flag user defined foreign key"_s,
              u"Code Output Textfile In Quotes"_s,
              u"Char Output Textfile In Quotes"_s,
              u"Sort Order"_s,
              u"Start Range"_s,
              u"End Range"_s,
              u"Range order"_s,
              u"FK TTR Id"_s,
              u"FK TAB Id"_s,
              u"FK COL Id"_s},
             fromTSOId, toTSOId);
    copyRows(db, u"TSO Insert Table Rule"_s,
             {u"Id"_s, u"Flag Use Generated Data"_s, u"Quantity"_s, u"Retry Count Data Unique"_s, u"Start Range"_s,
              u"End Range"_s, u"Range order"_s, u"Status"_s, u"Sort Order"_s, u"FK TAB Id"_s},
             fromTSOId, toTSOId);
    copyRows(db, u"TSO Delete Table Rule"_s, {u"Id"_s, u"Where Clause"_s, u"Sort Order"_s, u"Status"_s, u"FK TAB Id"_s},
             fromTSOId, toTSOId);
    copyRows(db, u"resolver Test Scenario Table"_s, {u"FK TAB Id"_s}, fromTSOId, toTSOId);
    // A copy of a scenario stored before parents were kept ahead of their children is put right.
    ruleOrder::StoreTableRuleOrder(db, gDBSId, toTSOId);
    transaction.commit();
}

WorkingSet ReadWorkingSet(long dbsId, long tsoId)
{
    WorkingSet set;
    try {
        RepositoryScope repository;
        db::Database &db = repository.db();
        readSetTables(db.openRecordset(u"SELECT [Id], [Name], [COOLGen Entity Name] FROM [Table] WHERE [FK DBS Id] = ? "
                                       "AND [Id] NOT IN (SELECT [FK TAB Id] FROM [resolver Test Scenario Table] "
                                       "WHERE [FK DBS Id] = ? AND [FK TSO Id] = ?) ORDER BY [Id]"_s,
                                       {db::idValue(dbsId), db::idValue(dbsId), db::idValue(tsoId)}),
                      set.outside);
        readSetTables(db.openRecordset(u"SELECT t.[Id], t.[Name], t.[COOLGen Entity Name] FROM "
                                       "[resolver Test Scenario Table] AS r JOIN [Table] AS t ON t.[FK DBS Id] = "
                                       "r.[FK DBS Id] AND t.[Id] = r.[FK TAB Id] WHERE r.[FK DBS Id] = ? AND "
                                       "r.[FK TSO Id] = ? ORDER BY r.[FK TAB Id]"_s,
                                       {db::idValue(dbsId), db::idValue(tsoId)}),
                      set.inside);
    } catch (const std::exception &e) {
        showErrorText(e);
    }
    return set;
}

std::optional<QList<long>> MoveTablesInSet(long dbsId, long tsoId, const QList<long> &tableIds, bool intoSet)
{
    try {
        RepositoryScope repository;
        db::Database &db = repository.db();
        db::Transaction transaction(db);
        QList<long> moved;
        for (const long tableId : tableIds) {
            try {
                if (intoSet) {
                    db.execute(u"INSERT INTO [resolver Test Scenario Table] ([FK DBS Id], [FK TSO Id], [FK TAB Id]) "
                               "VALUES (?, ?, ?)"_s,
                               {db::idValue(dbsId), db::idValue(tsoId), db::idValue(tableId)});
                } else {
                    db.execute(u"DELETE FROM [resolver Test Scenario Table] WHERE [FK TSO Id] = ? AND "
                               "[FK DBS Id] = ? AND [FK TAB Id] = ?"_s,
                               {db::idValue(tsoId), db::idValue(dbsId), db::idValue(tableId)});
                }
            } catch (const std::exception &e) {
                showErrorText(e);
                continue;
            }
            moved.append(tableId);
        }
        transaction.commit();
        return moved;
    } catch (const std::exception &e) {
        showErrorText(e);
        return std::nullopt;
    }
}

} // namespace kestrova::modTestScenarioMaintenance
