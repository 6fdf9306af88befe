#include "platform/Errors.h"

#include <QRegularExpression>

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

QString redactSecrets(const QString &text)
{
    // Values run to the next ';' or the end; a value in braces may hold ';' itself.
    static const QRegularExpression re(QStringLiteral(R"((\b(?:PWD|Password)\s*=\s*)(\{[^}]*\}|[^;\r\n]*))"),
                                       QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(re, QStringLiteral("\\1****"));
    return out;
}

} // namespace kestrova
