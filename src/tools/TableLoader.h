#pragma once

#include <QString>

#include <optional>

//! Loading a delimited text file into a table of an embedded (Jet) database: the loader
//! dialog's defaults, its checks and the load.
namespace kestrova::tableLoader
{

//! What the loader dialog holds.
struct LoaderFields {
    QString database;
    QString table;
    QString file;
    QString delimiter;
};

enum class LoaderField { None, Database, Table, File, Delimiter };

//! The file a run window would start with: a delimited file in the text-file folder when the
//! run makes one, else the SQL file in the SQL folder.
QString DefaultRunFile();

//! The fields the dialog starts with. runFile is the run window's file; without it, and with a
//! definition open, the run window's default is taken. A missing definition row or target
//! connection is reported and leaves the later fields empty.
LoaderFields LoaderDefaults(const std::optional<QString> &runFile);

//! Checks the fields in the dialog's order and reports the first one that is unusable; a field
//! of blanks counts as empty. None when every field can be used.
LoaderField CheckFields(const LoaderFields &fields);

//! Loads the file into the table, all rows or none, and says how it went. True when loaded.
bool LoadTable(const LoaderFields &fields);

} // namespace kestrova::tableLoader
