#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrova::test
{

//! Something that a path names which is no file: "folder", "named pipe", "socket" or "link to a
//! device" (a link to a null device of its own beside the path, so that a writer that replaces
//! the device harms no device of the system). A reader that opens a named pipe waits until some
//! process writes to it, a writer until some process reads it; so, while the object lives, once
//! a second (or releaseAfter) has passed it opens and closes the pipe every 100 ms, which lets such a reader go on
//! to the end of an empty file: a test of a reader that waits fails instead of hanging.
class NotAFile
{
public:
    //! releaseAfter: how long the pipe is left alone before it is opened; longer for a test whose
    //! work takes a while before it comes to the path.
    NotAFile(const QString &kind, const QString &path,
             std::chrono::milliseconds releaseAfter = std::chrono::milliseconds(1000));
    ~NotAFile();
    NotAFile(const NotAFile &) = delete;
    NotAFile &operator=(const NotAFile &) = delete;

    bool isValid() const { return m_valid; }
    //! Whether the path still names what was made there, unchanged (a folder still empty).
    bool isIntact() const;
    //! Whether a second passed and the pipe was opened to let a waiting reader go.
    bool released() const { return m_released; }

private:
    void run();

    QString m_path;
    QString m_kind;
    QString m_device;
    int m_socket = -1;
    std::chrono::milliseconds m_releaseAfter;
    bool m_valid = false;
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

//! The column "kind" of a test's data table, with a row for a folder and a named pipe.
void addNotAFileKinds();

//! Every kind that NotAFile makes.
QStringList everyNotAFileKind();

//! The text as a file of that encoding writes it: its byte order mark, then the text
//! ("UTF-16LE", "UTF-16BE" or "UTF-8").
QByteArray withByteOrderMark(const QString &encoding, const QString &text);

//! The columns "content" (the bytes of a file), "lines" (the lines of text it is read as; none
//! when it is refused) and "refusal" (why it is refused, with %1 for its path), with a row for each
//! encoding that a text file a person wrote may have and for each NUL that no script may hold.
void addEncodedScriptTexts();

} // namespace kestrova::test
