#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

//! Load-control files for four bulk loaders, written for one insert table rule: the columns of
//! its rules that are not excluded, in the rules' sort order.
namespace kestrova::loadFiles
{

enum class LoadFormat { Db2, Jet, SqlServer, Oracle };

//! What the builder needs of a format besides its text.
struct FormatInfo {
    LoadFormat format;
    QString dbmsName;        //!< as the DBMS list shows it
    QString defaultFileName; //!< put behind the output folder
    QString browseFilter;    //!< the file chooser's filter
};

//! The four formats in the order of the DBMS list.
const QVector<FormatInfo> &Formats();
//! The format of a DBMS name of the list; none for any other text.
std::optional<FormatInfo> FormatByName(const QString &dbmsName);

struct LoadColumn {
    QString name;
    QString dataType;    //!< the Kestrova data type name
    QVariant size;       //!< the Kestrova size; null gives nothing behind a sized type word
    int serverOrder = 0; //!< the column's position in its table, from 1
};

//! The schema.ini type words of a Kestrova data type.
QString JetTypeWord(const QString &dataType, const QVariant &size);

//! "" when the delimiter is one printable character that a loader can take, else the message.
QString CheckDelimiter(const QString &delimiter);
//! "" when every name can be written in the format, quoted where it needs it; else the message.
QString CheckNames(LoadFormat format, const QString &table, const QVector<LoadColumn> &columns);

//! The whole load file, lines ended by LF. The delimiter and names must have passed the checks.
QString LoadFileText(LoadFormat format, const QString &table, const QString &delimiter,
                     const QVector<LoadColumn> &columns);

//! The name of the table of an insert table rule of the scenario; "" when there is none.
//! Works on the open repository (gRepository).
QString RuleTableName(long dbsId, long tsoId, long ttrId);
//! The rule's columns that are not excluded, in the column rules' sort order. Works on the open
//! repository (gRepository).
QVector<LoadColumn> RuleColumns(long dbsId, long tsoId, long ttrId);

} // namespace kestrova::loadFiles
