#pragma once

#include <QString>
#include <QVector>

#include <utility>

//! The column counts of one table of a definition that the statistics dialog shows.
namespace kestrova::tableStatistics
{

struct Totals {
    int columns = 0;
    int identifiers = 0;
    int foreignKeys = 0;
    int mandatory = 0;
    int optional = 0;
    int character = 0;
    int numeric = 0;
    int boolean = 0;
    int blob = 0;
    int date = 0;
    int time = 0;
    int timestamp = 0;
};

//! The definition's tables (Id and name) in the order the repository gives them.
QVector<std::pair<long, QString>> ListTables(long dbsId);

//! Counts the table's columns by kind, flag and data-type group; done becomes true once every
//! column has been counted.
Totals ShowTableStatistics(long dbsId, long tableId, bool &done);

} // namespace kestrova::tableStatistics
