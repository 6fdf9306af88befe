#pragma once

#include "platform/Database.h"

#include <QString>

#include <memory>
#include <vector>

namespace kestrova::textCollation
{
struct CharacterWeights;
}

//! How a MariaDB server weighs the characters of one collation, read from it: the weights of each
//! character at each level, what its character set holds, the letters it contracts, and the
//! characters its comparisons part from those the table weighs alike. Only the run's questions
//! (TargetQuestions) read them.
namespace kestrova::target::weightsRead
{

//! The character set is one of Unicode's, whose every character the server holds.
bool unicodeSet(const QString &charset);

//! The weights of the collation's characters, as the server gives them.
std::shared_ptr<const textCollation::CharacterWeights> readWeights(db::Database &target, const QString &collation,
                                                                   const QString &charset);

//! The server's weights of a whole text under the collation, level after level.
class WholeText
{
public:
    //! Reads the levels the collation compares at, where it compares at more than one.
    WholeText(db::Database &target, const QString &collation, const QString &charset, int levels);
    std::vector<QString> weightsOf(db::Database &target, const QString &text) const;

private:
    std::vector<int> m_levels;
    QString m_sql;
};

} // namespace kestrova::target::weightsRead
