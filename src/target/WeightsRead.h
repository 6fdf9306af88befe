#pragma once

#include "platform/Database.h"

#include <QString>
#include <QStringList>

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

//! The server's weights of whole texts under the collation, level after level.
class WholeText
{
public:
    //! Reads the levels the collation compares at, where it compares at more than one.
    WholeText(db::Database &target, const QString &collation, const QString &charset, int levels);
    //! The weights of each text by level, in the texts' order, asked in one round trip.
    std::vector<std::vector<QString>> weightsOf(db::Database &target, const QStringList &texts) const;

private:
    QString m_collation;
    QString m_charset;
    std::vector<int> m_levels;
};

} // namespace kestrova::target::weightsRead
