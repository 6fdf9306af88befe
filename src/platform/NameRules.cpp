#include "platform/NameRules.h"

#include <sqlext.h>

#include <utility>

namespace kestrova::db
{

NameRules::NameRules(const QString &quote, NameCase folding, QSet<QString> reserved, const QString &nameCharacters)
    : m_case(folding), m_reserved(std::move(reserved)), m_nameCharacters(nameCharacters)
{
    const QString open = quote.trimmed();
    if (!open.isEmpty()) {
        m_open = open;
        m_close = open == QLatin1String("[") ? QStringLiteral("]") : open;
    }
}

bool NameRules::isPlain(QStringView name) const
{
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_')) {
        return false;
    }
    bool upper = false;
    bool lower = false;
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || m_nameCharacters.contains(c))) {
            return false;
        }
        upper = upper || c.isUpper();
        lower = lower || c.isLower();
    }
    // A target that folds a bare name changes one in both cases. A name in one case stays bare:
    // in upper case (as DB2 and Oracle keep names) or lower (as PostgreSQL does) it names the
    // table that a bare name made, whatever case the definition gives it.
    if (m_case != NameCase::Kept && upper && lower) {
        return false;
    }
    return !isReserved(name);
}

QString NameRules::written(const QString &name) const
{
    return isPlain(name) ? name : quoted(name);
}

QString NameRules::quoted(const QString &name) const
{
    QString inner = name;
    inner.replace(m_close, m_close + m_close);
    return m_open + inner + m_close;
}

bool NameRules::isReserved(QStringView word) const
{
    return m_reserved.contains(word.toString().toUpper());
}

NameRules NameRules::withNameCharacters(const QString &characters) const
{
    NameRules rules = *this;
    rules.m_nameCharacters = characters;
    return rules;
}

QSet<QString> NameRules::wordsOf(QStringView list)
{
    QSet<QString> words;
    for (const QStringView word : list.split(u',')) {
        if (const QStringView trimmed = word.trimmed(); !trimmed.isEmpty()) {
            words.insert(trimmed.toString().toUpper());
        }
    }
    return words;
}

const QSet<QString> &NameRules::odbcReservedWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> list = wordsOf(QString::fromLatin1(SQL_ODBC_KEYWORDS));
        // The header's list runs two of its words together for want of a comma.
        list.remove(QStringLiteral("ROWSSCHEMA"));
        list.insert(QStringLiteral("ROWS"));
        list.insert(QStringLiteral("SCHEMA"));
        return list;
    }();
    return words;
}

} // namespace kestrova::db
