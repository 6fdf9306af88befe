/*
 * Records the permission bits of files touched in a folder through inotify, and provides scopes
 * that change the process-wide umask and file-size limit while they live. FileModeWatch's
 * constructor opens a nonblocking inotify descriptor and a wake pipe, then starts a thread running
 * run(). stop() writes one byte to the pipe, joins that thread, closes the three descriptors and
 * returns the map the thread filled, which is read only after the join. openToOthers filters such
 * a map.
 */
#include "FileModes.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace kestrova::test
{

FileModeWatch::FileModeWatch(const QString &folder) : m_folder(folder)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // On failure m_fd stays negative, so isValid() is false and no thread starts; stop() then has
    // nothing to join.
    if (m_fd < 0) {
        return;
    }
    // If the watch or the pipe cannot be made, the inotify descriptor is closed again so that
    // isValid() reports false.
    if (inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_OPEN | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_TO) < 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0) {
        close(m_fd);
        m_fd = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

FileModeWatch::~FileModeWatch()
{
    stop();
}

QHash<QString, mode_t> FileModeWatch::stop()
{
    // The destructor calls stop() again; the joinable check and the descriptors reset to -1 make a
    // second call only return the map.
    if (m_thread.joinable()) {
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    const auto closeFd = [](int &fd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    };
    closeFd(m_fd);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
    return m_seen;
}

void FileModeWatch::run()
{
    const QByteArray folder = QFile::encodeName(m_folder);
    const int dir = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    alignas(inotify_event) std::array<char, 64 * 1024> buffer{};
    bool stopping = false;
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{m_fd, POLLIN, 0}, pollfd{m_wake[0], POLLIN, 0}};
        // Once stopping, poll is skipped, so the loop drains the queued events without blocking
        // until read finds none. A failed poll, such as one interrupted by a signal, is simply
        // retried.
        if (!stopping && poll(fds.data(), fds.size(), -1) < 0) {
            continue;
        }
        stopping = stopping || (fds[1].revents & POLLIN) != 0;
        const ssize_t n = read(m_fd, buffer.data(), buffer.size());
        if (n <= 0) {
            if (stopping) {
                break; // every event that came before the stop has been read
            }
            continue;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + at);
            // Each record is a fixed header followed by len bytes of padded name, so the next
            // record starts at header size plus len.
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events about the watched folder itself carry no name and are skipped.
            if (event->len == 0) {
                continue;
            }
            // A file already gone (a journal) is still noted as seen.
            const QString name = QFile::decodeName(event->name);
            struct stat info {
            };
            // The mode is taken when the event is handled, without following symlinks; anything
            // that is not a regular file adds no bits.
            const bool there = fstatat(dir, event->name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
            // Bits are ORed over every event, so a file seen at 0644 and later at 0600 stays
            // recorded as 0644.
            m_seen.insert(name, m_seen.value(name) | (there ? info.st_mode & 07777 : 0));
        }
    }
    close(dir);
}

// umask returns the previous mask, which the destructor puts back.
UmaskScope::UmaskScope(mode_t mask) : m_previous(umask(mask)) {}

UmaskScope::~UmaskScope()
{
    umask(m_previous);
}

NoByteWrittenScope::NoByteWrittenScope()
{
    // If the limit cannot be read, nothing is changed and isValid() stays false.
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0) {
        return;
    }
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    m_previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit none = m_previous;
    // Only the soft limit drops to 0; the hard limit is kept, so the old soft limit can be
    // restored.
    none.rlim_cur = 0;
    m_valid = setrlimit(RLIMIT_FSIZE, &none) == 0;
}

NoByteWrittenScope::~NoByteWrittenScope()
{
    if (m_valid) {
        setrlimit(RLIMIT_FSIZE, &m_previous);
    }
    signal(SIGXFSZ, m_previousHandler);
}

QStringList openToOthers(const QHash<QString, mode_t> &seen, const QString &pattern)
{
    const QRegularExpression matches(QRegularExpression::wildcardToRegularExpression(pattern));
    QStringList open;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        // 077 covers the group and others bits: a file at 0640 is listed as "name 0640", one at
        // 0600 is not.
        if ((it.value() & 077) != 0 && matches.match(it.key()).hasMatch()) {
            open << it.key() + QStringLiteral(" 0") + QString::number(it.value(), 8);
        }
    }
    // QHash has no defined order, so the list is sorted to compare the same way on every run.
    open.sort();
    return open;
}

} // namespace kestrova::test
