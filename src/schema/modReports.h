#pragma once

#include <functional>

//! The two HTML reports on the open definition: the definition report "KVColDef.htm" and the
//! table list "KVTables.htm", written into the report folder of the options and shown with the
//! document opener.
namespace kestrova::modReports
{

//! Writes every table of the open definition with a table of its columns, then opens the file.
void DatabaseDefinitionReport();

//! Asks the sort order through askSortOrder (which shows the question box of kind "Table Sort
//! Order" and leaves the answer in gQuestionAnswer), writes the tables with their entity names
//! in that order and opens the file. A cancelled question writes and opens nothing.
void ListTablesReport(const std::function<void()> &askSortOrder);

} // namespace kestrova::modReports
