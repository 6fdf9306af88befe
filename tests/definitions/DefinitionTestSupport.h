#pragma once

#include "platform/Database.h"
#include "platform/ScriptedUi.h"
#include "shell/modKestrova.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kestrova::test
{

//! Row counts of every repository table.
inline QMap<QString, qint64> repositoryCounts()
{
    modKestrova::RepositoryScope repository;
    db::Database &db = repository.db();
    QMap<QString, qint64> counts;
    db::Recordset tables = db.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (; !tables.eof(); tables.moveNext()) {
        const QString table = tables.value(0).toString();
        counts.insert(table,
                      db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + db.quoteIdentifier(table)).toLongLong());
    }
    return counts;
}

//! Every folder and file under a folder, relative, with the size of each file.
inline QStringList folderTree(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString path = info.filePath().mid(folder.size());
        entries << (info.isDir() ? QString(path + QLatin1Char('/'))
                                 : QString(path + QLatin1Char(' ') + QString::number(info.size())));
    }
    entries.sort();
    return entries;
}

//! A small source database: customer (id, name) and orders (id, customer_id referring to
//! customer, note as memo), so that a read writes customer whole before it comes to the memo.
inline void createShopDatabase(const QString &path)
{
    auto db = db::Database::createFile(path);
    db->execute(QStringLiteral("CREATE TABLE customer (id INTEGER NOT NULL PRIMARY KEY, name TEXT(30) NOT NULL)"));
    db->execute(QStringLiteral("CREATE TABLE orders (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER "
                               "REFERENCES customer (id), note MEMO)"));
    db->close();
}

//! A ScriptedUi whose type question fails, as a source that drops in the middle of a read would.
class FailingReadUi : public ScriptedUi
{
public:
    MsgAnswer msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override
    {
        if (text.startsWith(QStringLiteral("Cannot determine if the data type"))) {
            throw DbError(3146, QStringLiteral("ODBC--call failed: the connection was lost"));
        }
        return ScriptedUi::msgBox(text, buttons, icon, title);
    }
};

} // namespace kestrova::test
