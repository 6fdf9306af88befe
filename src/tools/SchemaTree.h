#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

//! The open definition as the schema tree shows it: one item per table, and under it one row per
//! column whose fields are each followed by "^".
namespace kestrova::schemaTree
{

struct TableItem {
    long id = 0;
    QString text;         //!< the name, with " (" + entity in lower case + ")" when it has one
    QStringList headings; //!< the column headings of its rows; none when it has no columns
    QStringList rows;     //!< one "^"-separated row per column, in sort order
};

struct Tree {
    QString rootText;
    long rootId = 0;
    QVector<TableItem> tables;
};

//! Reads the definition's tables (by name) and columns (by sort order) from the repository.
Tree BuildTree(long dbsId, const QString &dbsName);

//! The printed line of an item: its text tabbed to column 10 + 5 × its level.
QString PrintLine(const QString &text, int level);

} // namespace kestrova::schemaTree
