#pragma once

#include <QString>
#include <stdexcept>

namespace kestrova
{

//! Base of every error the program raises itself: a number and a description, as the
//! system's messages show them ("Error: " number, a blank, description), plus technical
//! detail (server text, failing statement) that is never shown in place of the description.
class Error : public std::runtime_error
{
public:
    Error(long number, const QString &description, const QString &detail = {});

    long number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &detail() const { return m_detail; }

    //! "Error: " + number + " " + description
    QString errorLine() const;

private:
    long m_number;
    QString m_description;
    QString m_detail;
};

//! A database engine or driver failed.
class DbError : public Error
{
public:
    using Error::Error;
};

//! A repository row or file the system expects is missing or inconsistent.
class RepositoryError : public Error
{
public:
    using Error::Error;
};

//! A generation or delete run failed.
class GenerationError : public Error
{
public:
    using Error::Error;
};

//! Thrown by the Ui service when the program must end (a missing INI file, an unopenable
//! repository). Production ends the process before it is ever thrown; tests catch it.
class ProgramEnded : public std::exception
{
public:
    explicit ProgramEnded(int code = 0) : m_code(code) {}
    int code() const { return m_code; }
    const char *what() const noexcept override { return "program ended"; }

private:
    int m_code;
};

//! Error numbers for errors that do not come from an engine.
namespace ErrorNumber
{
constexpr long Generic = 5; // invalid procedure call or argument
constexpr long FileNotFound = 53;
constexpr long PathNotFound = 76;
constexpr long ItemNotFound = 3265;  // item not found in this collection
constexpr long TableNotFound = 3078; // the engine cannot find the table
constexpr long CannotOpenDatabase = 3024;
constexpr long NotADatabase = 3343; // unrecognised database format, or a wrong password
constexpr long OdbcCallFailed = 3146;
constexpr long ComponentMissing = 429;
constexpr long ObjectNotSet = 91; // object variable not set: what the work needs is not there
} // namespace ErrorNumber

//! "Error: " + number + " " + description for any exception.
QString errorLine(const std::exception &e);

//! A connection string or message with the values of PWD= and Password= replaced by "****"
//! (read as a driver reads them, braces and doubled braces included), so a secret never reaches a
//! message box or a log. Empty values stay empty.
QString redactSecrets(const QString &text);
//! A string shown redacted and then edited, with each value still shown as "****" given back
//! from the real string it was shown for (the n-th of that keyword for the n-th).
QString restoreSecrets(const QString &shown, const QString &real);

} // namespace kestrova
