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

QString errorLine(const std::exception &e)
{
    if (const auto *err = dynamic_cast<const Error *>(&e)) {
        return err->errorLine();
    }
    return QStringLiteral("Error: ") + QString::number(ErrorNumber::Generic) + QLatin1Char(' ') +
           QString::fromLocal8Bit(e.what());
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

//! The end of a value that opens with a brace or a quote: after the closing one, a doubled one
//! standing for itself; the end of the text when it is never closed, as the driver reads it.
qsizetype closedValueEnd(const QString &text, qsizetype open)
{
    const QChar close = text.at(open) == QLatin1Char('{') ? QLatin1Char('}') : text.at(open);
    qsizetype j = open + 1;
    while (j < text.size()) {
        if (text.at(j) == close) {
            if (j + 1 < text.size() && text.at(j + 1) == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return text.size();
}

//! The values of PWD= and Password= read the way a driver reads them: a plain value runs to the
//! next ';' (or the end of a message line), a braced or quoted one to its closing character.
QList<SecretSpan> secretSpans(const QString &text)
{
    static const QRegularExpression keyword(QStringLiteral(R"(\b(PWD|Password)\s*=[ \t]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<SecretSpan> spans;
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = keyword.match(text, from);
        if (!m.hasMatch()) {
            return spans;
        }
        SecretSpan span{m.captured(1).toLower(), m.capturedEnd(), m.capturedEnd()};
        const qsizetype n = text.size();
        if (span.start < n && (text.at(span.start) == QLatin1Char('{') || text.at(span.start) == QLatin1Char('"') ||
                               text.at(span.start) == QLatin1Char('\''))) {
            span.end = closedValueEnd(text, span.start);
        } else {
            while (span.end < n && text.at(span.end) != QLatin1Char(';') && text.at(span.end) != QLatin1Char('\r') &&
                   text.at(span.end) != QLatin1Char('\n')) {
                ++span.end;
            }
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
