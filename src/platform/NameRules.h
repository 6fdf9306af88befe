#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace kestrova::db
{

//! How a target reads the case of a name written without quotes.
enum class NameCase {
    Upper,   //!< folds it to upper case
    Lower,   //!< folds it to lower case
    Kept,    //!< keeps its case, or ignores case: the bare name names the same
    Unknown, //!< no server to ask (a script): read as a target that folds
};

//! How one target reads a table, column or owner name: which names it takes bare and how it
//! quotes the others. A connection's rules come from its driver and server, a script's from its
//! format; every writer of a name asks them, so that a name reaches the target as the name it is.
class NameRules
{
public:
    //! Double quotes, a name in both cases quoted, no reserved word.
    NameRules() = default;
    //! quote: the character that opens a quoted name ("[" closes with "]"); reserved: words in
    //! upper case; nameCharacters: characters besides letters, digits and "_" that a bare name
    //! may hold after its first.
    NameRules(const QString &quote, NameCase folding, QSet<QString> reserved, const QString &nameCharacters = {});

    //! Whether the target reads the name, written bare, as this very name: a letter or "_", then
    //! letters, digits, "_" and the name characters, no reserved word, and for a target that folds
    //! a bare name's case, one case only.
    bool isPlain(QStringView name) const;
    //! The name as a statement writes it: bare when plain, else quoted. A reserved word in one
    //! case, for a target that folds a bare name, is quoted in the case it folds to, so that it
    //! names what the word written bare would name, when these rules say so (a script's).
    QString written(const QString &name) const;
    //! A name as the target's catalogue spells it, written so that it names exactly that spelling:
    //! bare only when a bare name folds to it (no reserved word, no letter of the other case),
    //! else quoted as it stands.
    QString spelled(const QString &catalogueName) const;
    //! The name as the target reads it written bare: in the case it folds to. PostgreSQL folds
    //! only ASCII letters, and a target that folds to upper case is read the same way.
    QString folded(const QString &name) const;
    //! The name between the target's quotes, its closing quote doubled inside.
    QString quoted(const QString &name) const;
    bool isReserved(QStringView word) const;
    //! The same rules, a bare name also holding these characters after its first.
    NameRules withNameCharacters(const QString &characters) const;
    //! The same rules, a reserved word in one case quoted in the case the target folds to.
    NameRules withReservedWordsFolded() const;
    NameCase folding() const { return m_case; }

    //! The words of a comma-separated list, in upper case.
    static QSet<QString> wordsOf(QStringView list);
    //! The words that ODBC reserves for every driver.
    static const QSet<QString> &odbcReservedWords();

private:
    //! Letters, digits and "_" (and the name characters), not in both cases where that matters:
    //! the name could be written bare, were it no reserved word.
    bool hasBareForm(QStringView name) const;

    QString m_open = QStringLiteral("\"");
    QString m_close = QStringLiteral("\"");
    NameCase m_case = NameCase::Unknown;
    QSet<QString> m_reserved;
    QString m_nameCharacters;
    bool m_foldReserved = false;
};

} // namespace kestrova::db
