#include "platform/Errors.h"

#include <QRegularExpression>

#include <algorithm>

namespace kestrova
{

Error::Error(long number, const QString &description, const QString &detail)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_detail(detail)
{
}

QString Error::errorLine() const
{
    return QStringLiteral("Error: ") + QString::number(m_number) + QLatin1Char(' ') + m_description;
}

DbError noCurrentRecord(const QString &detail)
{
    return DbError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."), detail);
}

QString errorLine(const std::exception &e)
{
    if (const auto *err = dynamic_cast<const Error *>(&e)) {
        return err->errorLine();
    }
    return QStringLiteral("Error: ") + QString::number(ErrorNumber::Generic) + QLatin1Char(' ') +
           QString::fromLocal8Bit(e.what());
}

QString errorLineWithReason(const std::exception &e)
{
    const auto *error = dynamic_cast<const Error *>(&e);
    if (error == nullptr) {
        return errorLine(e);
    }
    const QString &reason = dynamic_cast<const FileError *>(&e) != nullptr ? error->detail() : error->fileReason();
    if (reason.isEmpty()) {
        return errorLine(e);
    }
    return error->errorLine() + QStringLiteral(" (") + reason + QLatin1Char(')');
}

namespace
{

const QString Mask = QStringLiteral("****");

//! Where one secret stands: its keyword and its value, braces or quotes included.
struct SecretSpan {
    QString keyword;
    qsizetype start = 0;
    qsizetype end = 0;
};

//! The end of a braced value as a driver reads it: a doubled closing brace stands for itself,
//! any other closes the value; the end of the text when it is never closed.
qsizetype bracedValueEnd(const QString &text, qsizetype open)
{
    for (qsizetype j = open + 1; j < text.size(); ++j) {
        if (text.at(j) == QLatin1Char('}')) {
            if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('}')) {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
    return text.size();
}

//! The end of a value up to the next ';' (or the end of the text). A line break does not end it:
//! a driver reads it as part of the value.
qsizetype plainValueEnd(const QString &text, qsizetype from)
{
    const qsizetype semi = text.indexOf(QLatin1Char(';'), from);
    return semi < 0 ? text.size() : semi;
}

//! The end of a value that opens with a quote. A provider reads the quotes as quoting and an
//! ODBC driver reads them as part of the value, so the value runs past its closing quote (a
//! doubled one stands for itself) to the next ';'; to the end of the text when it is never closed.
qsizetype quotedValueEnd(const QString &text, qsizetype open)
{
    const QChar quote = text.at(open);
    for (qsizetype j = open + 1; j < text.size(); ++j) {
        if (text.at(j) == quote) {
            if (j + 1 < text.size() && text.at(j + 1) == quote) {
                ++j;
                continue;
            }
            return plainValueEnd(text, j + 1);
        }
    }
    return text.size();
}

//! The values of every keyword whose name ends in PWD or Password (PWD=, Password=, AuthPWD=,
//! SSLPassword=, in any letter case), read the way a driver reads them.
QList<SecretSpan> secretSpans(const QString &text)
{
    static const QRegularExpression keyword(
        QStringLiteral(R"((?<![A-Za-z0-9_])([A-Za-z0-9_]*(?:PWD|Password))\s*=[ \t]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<SecretSpan> spans;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = keyword.match(text, from);
        if (!m.hasMatch()) {
            return spans;
        }
        SecretSpan span{m.captured(1).toLower(), m.capturedEnd(), m.capturedEnd()};
        if (span.start < text.size() && text.at(span.start) == QLatin1Char('{')) {
            span.end = bracedValueEnd(text, span.start);
        } else if (span.start < text.size() &&
                   (text.at(span.start) == QLatin1Char('"') || text.at(span.start) == QLatin1Char('\''))) {
            span.end = quotedValueEnd(text, span.start);
        } else {
            span.end = plainValueEnd(text, span.start);
        }
        spans.append(span);
        from = std::max(span.end, m.capturedEnd());
    }
}

} // namespace

QString redactSecrets(const QString &text)
{
    QString out = text;
    const QList<SecretSpan> spans = secretSpans(text);
    // Back to front, so that a replacement leaves the earlier spans where they were.
    for (qsizetype i = spans.size() - 1; i >= 0; --i) {
        const SecretSpan &span = spans.at(i);
        // An empty value hides nothing.
        if (span.end > span.start) {
            out.replace(span.start, span.end - span.start, Mask);
        }
    }
    return out;
}

QString restoreSecrets(const QString &shown, const QString &real)
{
    const QList<SecretSpan> realSpans = secretSpans(real);
    const QList<SecretSpan> shownSpans = secretSpans(shown);
    QString out = shown;
    for (qsizetype i = shownSpans.size() - 1; i >= 0; --i) {
        const SecretSpan &span = shownSpans.at(i);
        if (shown.mid(span.start, span.end - span.start) != Mask) {
            continue;
        }
        // The n-th mask of a keyword stands for the n-th value of that keyword.
        qsizetype nth = 0;
        for (qsizetype k = 0; k < i; ++k) {
            nth += shownSpans.at(k).keyword == span.keyword ? 1 : 0;
        }
        for (const SecretSpan &r : realSpans) {
            if (r.keyword == span.keyword && nth-- == 0) {
                out.replace(span.start, span.end - span.start, real.mid(r.start, r.end - r.start));
                break;
            }
        }
    }
    return out;
}

} // namespace kestrova
