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
    //! The file the error is about and the system's reason ("path: No space left on device"),
    //! where an error of another kind than FileError stems from a file; none otherwise.
    const QString &fileReason() const { return m_fileReason; }
    void setFileReason(const QString &reason) { m_fileReason = reason; }

    //! "Error: " + number + " " + description
    QString errorLine() const;

private:
    long m_number;
    QString m_description;
    QString m_detail;
    QString m_fileReason;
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

//! A file could not be created, written or put in its place. Its detail is the system's reason
//! ("No space left on device"), which the error's message shows with it.
class FileError : public Error
{
public:
    using Error::Error;
};

//! Thrown by the Ui service when the program must end (a missing INI file, an unopenable
//! repository). Production ends the process before it is ever thrown; tests catch it. It is no
//! error, so it is not a std::exception: handlers that report errors let it pass untouched.
class ProgramEnded
{
public:
    explicit ProgramEnded(int code = 0) : m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

//! The error numbers the program raises, engine and language errors alike, with the numbers the
//! system's messages show.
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
constexpr long Overflow = 6; // a number too big for its type
constexpr long SubscriptOutOfRange = 9;
constexpr long TypeMismatch = 13; // a text where a number belongs
constexpr long DeviceIO = 57;     // device I/O error
constexpr long FileAlreadyExists = 58;
constexpr long InputPastEndOfFile = 62;
constexpr long DeviceUnavailable = 68;
constexpr long PathFileAccess = 75; // path/file access error
constexpr long ObjectNotSet = 91;   // object variable not set: what the work needs is not there
constexpr long InvalidUseOfNull = 94;
constexpr long NotAWorkbook = 1004;     // the file cannot be read as a workbook
constexpr long TableNotAppended = 3000; // reserved error: a table definition was not appended
constexpr long TableExists = 3010;
constexpr long UpdateWithoutEdit = 3020; // update or cancel without AddNew or Edit
constexpr long NoCurrentRecord = 3021;
constexpr long DuplicateKey = 3022;  // duplicate values in an index, primary key or relationship
constexpr long ReadOnly = 3027;      // database or object is read-only
constexpr long NoTransaction = 3034; // a transaction begun twice, or ended without being begun
constexpr long InvalidPath = 3044;
constexpr long CannotOpenFile = 3051; // the engine cannot open the file
constexpr long TooFewParameters = 3061;
constexpr long TextAfterStatement = 3142; // characters found after the end of the statement
constexpr long FieldTooSmall = 3163;      // the field is too small for the data
constexpr long FieldNotUpdatable = 3164;
constexpr long RecordDeleted = 3167;
constexpr long FieldDefinedTwice = 3191;
constexpr long DatabaseExists = 3204;
constexpr long Locked = 3260;         // could not update; currently locked
constexpr long NullNotAllowed = 3314; // the field cannot hold a Null value
constexpr long ObjectInvalid = 3420;  // object invalid or no longer set (a closed database)
constexpr long DataTypeConversion = 3421;
} // namespace ErrorNumber

//! A row the work needs is not there: "No current record.", with the detail naming the row.
DbError noCurrentRecord(const QString &detail = {});

//! "Error: " + number + " " + description for any exception.
QString errorLine(const std::exception &e);
//! errorLine, followed for a FileError by its reason in parentheses, and likewise for any error
//! with a file reason, so that the user learns which file failed and why.
QString errorLineWithReason(const std::exception &e);

//! A connection string or message with the value of every keyword whose name ends in PWD or
//! Password (any letter case) replaced by "****", read as a driver reads it: braces and doubled
//! braces included, a quoted value to the ';' after it, a line break inside a value masked with
//! it. So a secret never reaches a message box or a log. Empty values stay empty.
QString redactSecrets(const QString &text);
//! A string shown redacted and then edited, with each value still shown as "****" given back
//! from the real string it was shown for (the n-th of that keyword for the n-th).
QString restoreSecrets(const QString &shown, const QString &real);

} // namespace kestrova
