#pragma once

#include <QHash>
#include <QString>

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <thread>

namespace kestrova::test
{

//! Watches a folder while it lives and notes the permissions of every file made or changed in
//! it, as soon as the change is heard of, so that a file made readable by others and only later
//! closed to them is caught. Linux only (inotify).
class FileModeWatch
{
public:
    explicit FileModeWatch(const QString &folder);
    ~FileModeWatch();
    FileModeWatch(const FileModeWatch &) = delete;
    FileModeWatch &operator=(const FileModeWatch &) = delete;

    bool isValid() const { return m_fd >= 0; }
    //! Stops watching; the files seen, each with every permission bit it was seen with.
    QHash<QString, mode_t> stop();

private:
    void run();

    QString m_folder;
    int m_fd = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    QHash<QString, mode_t> m_seen;
};

//! Sets the process's file-creation mask while it lives (tests are one thread at that moment).
class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope &) = delete;
    UmaskScope &operator=(const UmaskScope &) = delete;

private:
    mode_t m_previous;
};

//! Lets the process write no byte to any file while it lives (a file-size limit of 0), as a disk
//! with no room would: every write of a file fails with the system's "File too large", and the
//! signal that such a write raises is ignored. Nothing that the test reports may be written to a
//! file meanwhile, so it checks what happened once the scope has ended.
class NoByteWrittenScope
{
public:
    NoByteWrittenScope();
    ~NoByteWrittenScope();
    NoByteWrittenScope(const NoByteWrittenScope &) = delete;
    NoByteWrittenScope &operator=(const NoByteWrittenScope &) = delete;

    bool isValid() const { return m_valid; }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
    bool m_valid = false;
};

//! "name 0644" for each file seen whose name matches the wildcard pattern and that had a
//! permission for group or others; empty when none had.
QStringList openToOthers(const QHash<QString, mode_t> &seen, const QString &pattern);

} // namespace kestrova::test
