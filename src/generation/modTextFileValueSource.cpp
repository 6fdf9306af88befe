#include "generation/modTextFileValueSource.h"

#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/RegularFile.h"
#include "platform/TextLines.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

namespace kestrova::modTextFileValueSource
{

using namespace Qt::StringLiterals;
using namespace modValueSources;

namespace
{

//! The lines of a source file. The file is counted once per table rule and kept open; a line is
//! read when it is asked for, found through an index of where every IndexStep-th line starts,
//! so that neither the file nor an entry per line is held. Lines end as every text file's do.
class TextLines : public SourceData
{
public:
    qsizetype count() const { return m_count; }

    //! Line n, counted from 1, without its line end.
    QStringView line(qsizetype n)
    {
        if (n != m_lineNumber) {
            seekLine(n);
            if (read(&m_line) == TextLineReader::Read::End) {
                // The reader holds the file to the state it was counted in and throws at a change,
                // so a counted line is there; this end would be a fault of the count.
                throw GenerationError(ErrorNumber::InputPastEndOfFile, u"Input past end of file"_s, m_file.fileName());
            }
            m_lineNumber = n;
        }
        return m_line;
    }

    //! Counts the lines and notes where they start; false when the file cannot be opened, with
    //! the reason when the path names something other than a file. A line longer than
    //! MaxTextLineLength is refused with its number as soon as it passes the limit.
    bool load(const QString &path, QString &refusal)
    {
        m_reader.reset();
        m_file.close();
        m_file.setFileName(path);
        if (!openRegularFile(m_file, &refusal)) {
            return false;
        }
        m_index.clear();
        m_lineNumber = 0;
        const TextScan scan = scanTextLines(m_file, MaxTextLineLength, [this](qsizetype line, qint64 offset) {
            if ((line - 1) % IndexStep == 0) {
                m_index.push_back(offset);
            }
        });
        if (scan.tooLongLine > 0) {
            refuseTooLong(scan.tooLongLine);
        }
        m_count = scan.lines;
        m_averageLength = m_file.size() / std::max<qint64>(m_count, 1) + 1;
        m_reader = std::make_unique<TextLineReader>(m_file, scan);
        return true;
    }

    QChar delimiter;

private:
    static constexpr qsizetype IndexStep = 32;

    [[noreturn]] void refuseTooLong(qsizetype line) const
    {
        throw GenerationError(ErrorNumber::Generic, u"Invalid procedure call or argument"_s,
                              u"line "_s + QString::number(line) + u" of "_s + m_file.fileName() +
                                  u" is longer than "_s + QString::number(MaxTextLineLength) +
                                  u" characters, the limit of one line"_s);
    }

    TextLineReader::Read read(QString *line)
    {
        const TextLineReader::Read result = m_reader->next(line);
        if (result == TextLineReader::Read::TooLong) {
            // The file grew a long line after it was counted.
            refuseTooLong(m_reader->lineNumber());
        }
        return result;
    }

    //! Puts the reader at the start of line n: from where it is when n lies just ahead, else from
    //! the nearest indexed line before it.
    void seekLine(qsizetype n)
    {
        qsizetype at = m_lineNumber + 1; // the line the reader stands at
        if (m_lineNumber == 0 || n < at || n - at >= IndexStep) {
            const qsizetype slot = (n - 1) / IndexStep;
            at = slot * IndexStep + 1;
            // A jump reads about the lines from there to n, at the file's average length.
            m_reader->seek(m_index[size_t(slot)], at, qint64(n - at + 1) * m_averageLength);
        }
        for (; at < n; ++at) {
            read(nullptr);
        }
    }

    QFile m_file;
    std::unique_ptr<TextLineReader> m_reader;
    std::vector<qint64> m_index;
    qsizetype m_count = 0;
    qint64 m_averageLength = 0; // in bytes, its line end included
    qsizetype m_lineNumber = 0; // the line in m_line; 0 for none
    QString m_line;
};

QChar sourceDelimiter(const ValueSourceSettings &settings)
{
    if (!settings.delimiter.isEmpty()) {
        return settings.delimiter.front();
    }
    const QString option = inputFileDelimiterOption();
    return option.isEmpty() ? QChar(u' ') : option.front();
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

} // namespace

bool fGetTextFileValue(QString &value, const QString &kind)
{
    const ValueSourceSettings &settings = currentSettings();
    const auto open = [&settings]() -> TextLines * {
        auto lines = std::make_unique<TextLines>();
        if (QString refusal; !lines->load(settings.nameAndPath, refusal)) {
            showSourceMessage(u"Cannot open the Input Value text file: "_s + settings.nameAndPath +
                              (refusal.isEmpty() ? QString() : u"\r\r"_s + refusal));
            return nullptr;
        }
        lines->delimiter = sourceDelimiter(settings);
        TextLines *kept = lines.get();
        setSourceData(std::move(lines));
        return kept;
    };

    auto *lines = dynamic_cast<TextLines *>(sourceData());
    if (firstRowOfRule()) {
        lines = open();
        if (lines == nullptr) {
            return false;
        }
        setTotalRows(long(lines->count()));
    }
    const long count = totalRows();
    const long endRow = settings.endAtRow > count ? count : settings.endAtRow;
    const long row = chooseSourceRow(settings.startFromRow, endRow, count);
    if (row < 1) {
        return false;
    }
    if (lines == nullptr) {
        lines = open();
        if (lines == nullptr) {
            return false;
        }
    }
    if (row > lines->count()) {
        // Opened again, the file holds fewer lines than it did at the rule's first row.
        throw GenerationError(ErrorNumber::InputPastEndOfFile, u"Input past end of file"_s, settings.nameAndPath);
    }

    const QStringView line = lines->line(row);
    if (kind == u"D") {
        if (settings.delimitedFieldNumber < 1) {
            throw GenerationError(ErrorNumber::Generic, u"Invalid procedure call or argument"_s,
                                  u"Delimited Field Number "_s + QString::number(settings.delimitedFieldNumber));
        }
        value = delimitedField(line, lines->delimiter, settings.delimitedFieldNumber, inputValuesQuoted());
    } else {
        if (settings.startFromColumn < 1 || settings.endAtColumn < settings.startFromColumn - 1) {
            throw GenerationError(ErrorNumber::Generic, u"Invalid procedure call or argument"_s,
                                  u"Start from Column "_s + QString::number(settings.startFromColumn) +
                                      u", End at Column "_s + QString::number(settings.endAtColumn));
        }
        value = positionalField(line, settings.startFromColumn, settings.endAtColumn);
    }
    holdValueRead(value);
    return true;
}

QString delimitedField(QStringView line, QChar delimiter, long fieldNumber, bool quoted)
{
    if (line.isEmpty() || fieldNumber < 1) {
        return {};
    }
    const bool quotesCount = quoted && !isQuote(delimiter);
    // The closing quote of a field is the first quote at or after a position that a delimiter
    // or the line end follows. Fields only move right, so the last answer for each quote
    // character still holds while it lies ahead; the line is then searched once, not once per
    // field that opens a quote and never closes it.
    struct CloseSearch {
        qsizetype from = -1; // where the last search started; -1 before the first
        qsizetype at = -1;   // the quote it found; -1 when there is none from there on
    };
    CloseSearch searches[2];
    const auto closingQuote = [&](QChar quote, qsizetype from) {
        CloseSearch &search = searches[quote == u'"' ? 0 : 1];
        if (search.from < 0 || search.from > from || (search.at >= 0 && search.at < from)) {
            search.from = from;
            search.at = -1;
            for (qsizetype at = line.indexOf(quote, from); at >= 0; at = line.indexOf(quote, at + 1)) {
                if (at + 1 == line.size() || line[at + 1] == delimiter) {
                    search.at = at;
                    break;
                }
            }
        }
        return search.at;
    };
    qsizetype start = 0;
    for (long field = 1;; ++field) {
        qsizetype end = -1;
        if (quotesCount && start < line.size() && isQuote(line[start])) {
            const qsizetype close = closingQuote(line[start], start + 1);
            if (close >= 0) {
                end = close + 1;
            }
        }
        if (end < 0) {
            end = line.indexOf(delimiter, start);
            if (end < 0) {
                end = line.size();
            }
        }
        if (field == fieldNumber) {
            return line.mid(start, end - start).toString();
        }
        if (end >= line.size()) {
            return {};
        }
        start = end + 1;
    }
}

QString positionalField(QStringView line, long startColumn, long endColumn)
{
    const qsizetype from = qsizetype(startColumn) - 1;
    const qsizetype length = qsizetype(endColumn) - qsizetype(startColumn) + 1;
    if (from < 0 || from >= line.size() || length <= 0) {
        return {};
    }
    return line.mid(from, std::min(length, line.size() - from)).toString();
}

} // namespace kestrova::modTextFileValueSource
