#include "platform/NameRules.h"

#include <sqlext.h>

#include <algorithm>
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
    return hasBareForm(name) && !isReserved(name);
}

bool NameRules::hasBareForm(QStringView name) const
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
    return m_case == NameCase::Kept || !(upper && lower);
}

QString NameRules::written(const QString &name) const
{
    if (isPlain(name)) {
        return name;
    }
    // A reserved word bare would name what the target folds it to; quoted in that case, it
    // still does, whatever case the definition holds it in.
    if (m_foldReserved && (m_case == NameCase::Upper || m_case == NameCase::Lower) && hasBareForm(name)) {
        return quoted(folded(name));
    }
    return quoted(name);
}

QString NameRules::spelled(const QString &catalogueName) const
{
    if (!hasBareForm(catalogueName) || isReserved(catalogueName)) {
        return quoted(catalogueName);
    }
    const auto hasCase = [&catalogueName](bool upper) {
        return std::any_of(catalogueName.cbegin(), catalogueName.cend(),
                           [upper](QChar c) { return upper ? c.isUpper() : c.isLower(); });
    };
    // Bare, the name must come back as it stands: no letter that the folding would change, nor
    // one (beyond ASCII) that a server may or may not fold.
    if ((m_case == NameCase::Lower && hasCase(true)) || (m_case == NameCase::Upper && hasCase(false))) {
        return quoted(catalogueName);
    }
    return catalogueName;
}

QString NameRules::folded(const QString &name) const
{
    if (m_case != NameCase::Upper && m_case != NameCase::Lower) {
        return name;
    }
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() < 128) {
            c = m_case == NameCase::Upper ? c.toUpper() : c.toLower();
        }
    }
    return out;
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

NameRules NameRules::withReservedWordsFolded() const
{
    NameRules rules = *this;
    rules.m_foldReserved = true;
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
