#pragma once

#include <QDate>
#include <QTime>
#include <QVariant>

#include <exception>

//! What the two back ends and the users of their connections share beyond the Database interface.
namespace kestrova::db
{

//! A date and time to the microsecond, as a bound value: a QDateTime keeps milliseconds only.
struct Timestamp {
    QDate date;
    QTime time;          //!< to the second
    int microsecond = 0; //!< within the second: 0 to 999999
};

//! What a bound value is to a back end. A date, time or timestamp that is not valid is bound as
//! null, as an empty value is.
enum class BoundKind { Null, Boolean, WholeNumber, RealNumber, Date, Time, Timestamp, Bytes, Text };
BoundKind boundKind(const QVariant &value);
//! The parts of a value of kind Timestamp: a QDateTime or a Timestamp.
Timestamp timestampOf(const QVariant &value);

//! Closes a connection (a unique or shared pointer) and drops it. A close that fails is not
//! reported: the connection is dropped either way, and that leaves nothing to tell the user.
template <typename Connection> void closeQuietly(Connection &connection) noexcept
{
    if (!connection) {
        return;
    }
    try {
        connection->close();
    } catch (const std::exception &) {
        // Dropped below all the same.
    }
    connection.reset();
}

} // namespace kestrova::db
