#pragma once

#include "generation/Dialect.h"
#include "generation/RunState.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kestrova::db
{
class ServerNames;
}

namespace kestrova::modGenerateData
{

//! The table a rule's rows go into, as statements to the connected server name it.
struct TargetTable {
    const db::ServerNames *names = nullptr;
    QString owner;
    QString table;
    //! The run's questions of the target, which ask it for the types of the table's columns.
    const target::TargetQuestions *questions = nullptr;
};

//! The rows of a table rule sent through one prepared statement, each value bound where its
//! statement text would hold its literal, so that the target stores what the text would have
//! stored. A target is bound only where its reading of every literal form is known: an embedded
//! file, a PostgreSQL server, which reads an untyped value as it reads a quoted literal and is
//! told the type that an unquoted number literal has (the column's own, where that type takes no
//! decimal number), and a MariaDB or MySQL server, which reads a number from a bound text as from
//! its literal but in a bit column. Into a server, dates, times, timestamps and
//! Booleans are bound as such, so that every format stores the same values: their text forms
//! lose seconds or are read otherwise.
class RowBinding
{
public:
    //! The target takes a run's dates, times, timestamps and Booleans bound as such: the run makes
    //! its dates, times and timestamps in their one form (RunState::dateTimesBound).
    static bool bindsDateTimes(const db::Database &target);

    //! The binding of a rule's columns into the target, or none when its rows go as statement
    //! text: a target of another kind, or a literal form that no marker stands for. The server is
    //! asked which of the table's columns take no number as its literal gives it.
    static std::optional<RowBinding> of(db::Database &target, const modSQLWriters::Dialect &dialect,
                                        const std::vector<ColumnRule> &rules, const TargetTable &table = {});

    //! The prepared statement: the statement head with its column list, then a marker (or the
    //! null literal) in place of each value.
    QString statement(const QString &insertColumns) const;

    //! Appends the bound value of one column's value (nothing for a null column); false when the
    //! value has no bound form that the target reads as it reads the literal, and the row is to
    //! go as statement text.
    bool bind(size_t column, const QString &value, std::optional<long long> number, QVariantList &params) const;

private:
    //! How one column's value reaches the target.
    enum class Slot {
        Embedded,  //!< a value of the embedded engine: numbers as numbers, the rest as text
        Text,      //!< a quoted literal: the value as text
        Number,    //!< an unquoted number: its text, read as a decimal number
        OwnNumber, //!< an unquoted number into a type that no decimal number reaches: its text, cast
        Boolean,   //!< the format's Boolean literal, as a Boolean
        Date,      //!< YYYY-MM-DD, as a date
        Time,      //!< HH:MI:SS, as a time (with a fraction of a second, as its text)
        Timestamp, //!< YYYY-MM-DD HH:MI:SS with up to six digits of fraction, as a timestamp
        Null,      //!< the null literal, written into the statement
    };
    struct Column {
        Slot slot;
        DataType type;
        QString marker;
        //! A null column binds a null in place of its marker (else the marker is the null literal).
        bool bindsNull;
    };
    std::vector<Column> m_columns;
    const modSQLWriters::Dialect *m_dialect = nullptr;
};

} // namespace kestrova::modGenerateData
