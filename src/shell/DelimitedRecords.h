#pragma once

#include "platform/TextLines.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace kestrova
{

//! One record of a delimited file and the line it starts on.
struct DelimitedRecord {
    QStringList fields;
    int line = 0;
};

//! Reads a delimited file record by record, holding no more of it than the record being read.
//! Lines end as every text file's do (TextLines.h); a field in double quotes may hold the
//! delimiter, doubled quotes and line breaks. Empty lines hold no record. A line longer than
//! maxLength characters is refused before any record is read, and a record longer than that
//! with the line it starts on.
class DelimitedRecordReader
{
public:
    //! Reads the whole file once first, for its encoding and its lines' lengths. With
    //! skipRunHeader, the two comment lines that a run puts at the top of the file it writes are
    //! no records. Throws Error.
    DelimitedRecordReader(QIODevice &device, const QString &delimiter, bool skipRunHeader = false,
                          qsizetype maxLength = MaxTextLineLength);
    //! The next record; false at the end of the file. Throws Error.
    bool next(DelimitedRecord &record);

private:
    //! The next line into m_line; false at the end of the file.
    bool nextLine();
    [[noreturn]] void refuseTooLong(qsizetype line) const;

    TextLineReader m_lines;
    QString m_delimiter;
    QString m_line;
};

//! Whether the two lines are the comment lines that a run writes at the top of a file.
bool isRunHeader(const QString &first, const QString &second);

} // namespace kestrova
