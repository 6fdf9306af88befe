#include "generation/modTextFileValueSource.h"

#include "generation/ValueSourceReading.h"
#include "platform/Errors.h"
#include "platform/TextDecoding.h"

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

constexpr long InvalidArgument = 5;
constexpr long InputPastEndOfFile = 62;

//! The lines of a source file, read once per table rule.
class TextLines : public SourceData
{
public:
    qsizetype count() const { return qsizetype(m_starts.size()); }
    //! Line n, counted from 1, without its line end.
    QStringView line(qsizetype n) const { return QStringView(m_text).mid(m_starts[n - 1], m_lengths[n - 1]); }

    //! Reads the file; false when it cannot be opened.
    bool load(const QString &path)
    {
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = file.readAll();
        m_text = decodeText(bytes);
        m_starts.clear();
        m_lengths.clear();
        qsizetype start = 0;
        const qsizetype size = m_text.size();
        while (start < size) {
            qsizetype end = m_text.indexOf(u'\n', start);
            const qsizetype next = end < 0 ? size : end + 1;
            if (end < 0) {
                end = size;
            }
            qsizetype length = end - start;
            if (length > 0 && m_text.at(end - 1) == u'\r') {
                --length;
            }
            m_starts.push_back(start);
            m_lengths.push_back(length);
            start = next;
        }
        return true;
    }

    QChar delimiter;

private:
    QString m_text;
    std::vector<qsizetype> m_starts;
    std::vector<qsizetype> m_lengths;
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
        if (!lines->load(settings.nameAndPath)) {
            showSourceMessage(u"Cannot open the Input Value text file: "_s + settings.nameAndPath);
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
        // The file became shorter after it was counted.
        throw GenerationError(InputPastEndOfFile, u"Input past end of file"_s, settings.nameAndPath);
    }

    const QStringView line = lines->line(row);
    if (kind == u"D") {
        if (settings.delimitedFieldNumber < 1) {
            throw GenerationError(InvalidArgument, u"Invalid procedure call or argument"_s,
                                  u"Delimited Field Number "_s + QString::number(settings.delimitedFieldNumber));
        }
        value = delimitedField(line, lines->delimiter, settings.delimitedFieldNumber, inputValuesQuoted());
    } else {
        if (settings.startFromColumn < 1 || settings.endAtColumn < settings.startFromColumn - 1) {
            throw GenerationError(InvalidArgument, u"Invalid procedure call or argument"_s,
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
