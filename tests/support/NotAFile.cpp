/*
 * Makes a path name something other than a regular file, for tests of code that must refuse one,
 * and checks later that it is unchanged. It also supplies data-table rows for those tests and for
 * script texts in several encodings. For a named pipe the constructor starts a thread running
 * run(). That thread shares m_mutex, m_wake and m_stop with the destructor, which sets m_stop and
 * joins before any member is destroyed, and it reports through the atomic m_released.
 */
#include "NotAFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <chrono>

namespace kestrova::test
{

NotAFile::NotAFile(const QString &kind, const QString &path, std::chrono::milliseconds releaseAfter)
    : m_path(path), m_kind(kind), m_releaseAfter(releaseAfter)
{
    // A kind that matches no branch leaves m_valid false.
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("folder")) {
        m_valid = QDir().mkpath(path);
    } else if (kind == QLatin1String("named pipe")) {
        m_valid = ::mkfifo(name.constData(), 0600) == 0;
        if (m_valid) {
            m_thread = std::thread([this] { run(); });
        }
    } else if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The address is zeroed, so the path fits only when it leaves room for a terminating NUL
        // in sun_path; a longer path leaves m_valid false. The socket stays open and listening
        // until the destructor closes it.
        if (m_socket >= 0 && size_t(name.size()) < sizeof(address.sun_path)) {
            std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            m_valid = ::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0 &&
                      ::listen(m_socket, 1) == 0;
        }
    } else if (kind == QLatin1String("link to a device")) {
        m_device = path + QStringLiteral(".device");
        // The device is made beside the path, as path + ".device", and the path becomes a symbolic
        // link to it. If either step fails, m_valid stays false.
        m_valid = ::mknod(QFile::encodeName(m_device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                  QFile::link(m_device, path);
    }
}

bool NotAFile::isIntact() const
{
    struct stat info {
    };
    // lstat does not follow links, so for the link kind it checks the device file itself; the link
    // is checked through symLinkTarget below.
    const QByteArray name = QFile::encodeName(m_kind == QLatin1String("link to a device") ? m_device : m_path);
    if (::lstat(name.constData(), &info) != 0) {
        return false;
    }
    if (m_kind == QLatin1String("folder")) {
        return S_ISDIR(info.st_mode) &&
               QDir(m_path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    if (m_kind == QLatin1String("named pipe")) {
        return S_ISFIFO(info.st_mode);
    }
    if (m_kind == QLatin1String("socket")) {
        return S_ISSOCK(info.st_mode);
    }
    // Any kind not matched above is taken as the device link. The device must still be a character
    // device with the numbers given at creation, and the path must still link to it.
    return S_ISCHR(info.st_mode) && info.st_rdev == makedev(1, 3) && QFileInfo(m_path).symLinkTarget() == m_device;
}

NotAFile::~NotAFile()
{
    {
        // m_stop is set under the mutex so that the wait predicate in run() cannot miss it between
        // checking and sleeping.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

void NotAFile::run()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    // wait_for with a predicate returns true only when stopped, so a stop during the first
    // releaseAfter ends the thread without ever opening the pipe.
    if (m_wake.wait_for(lock, m_releaseAfter, [this] { return m_stop; })) {
        return;
    }
    const QByteArray path = QFile::encodeName(m_path);
    // Each wait releases the mutex for up to 100 ms, so the destructor can take it and end the
    // loop.
    while (!m_wake.wait_for(lock, 100ms, [this] { return m_stop; })) {
        // Opened for reading and writing, a pipe never waits; a reader waiting on it goes on, and
        // once it is closed again that reader sees the end of the file.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            // Once set it stays true, and each later round opens and closes the pipe again.
            m_released = true;
            ::close(fd);
        }
    }
}

void addNotAFileKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a named pipe") << QStringLiteral("named pipe");
}

QStringList everyNotAFileKind()
{
    return {QStringLiteral("folder"), QStringLiteral("named pipe"), QStringLiteral("socket"),
            QStringLiteral("link to a device")};
}

QByteArray withByteOrderMark(const QString &encoding, const QString &text)
{
    if (encoding == QLatin1String("UTF-16LE")) {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
    }
    if (encoding == QLatin1String("UTF-16BE")) {
        QStringEncoder encoder(QStringEncoder::Utf16BE);
        return QByteArray("\xFE\xFF") + QByteArray(encoder(text));
    }
    // Any encoding name other than the two UTF-16 ones gets the UTF-8 mark and UTF-8 bytes.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void addEncodedScriptTexts()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("refusal"); // with %1 for the path
    // The first line ends in CRLF and the second in LF. Each accepted row expects the same two
    // lines without their endings, and an empty refusal means the text is accepted.
    const QString text = QStringLiteral("-- caf\u00e9\r\nSELECT 1;\n");
    const QStringList lines{QStringLiteral("-- caf\u00e9"), QStringLiteral("SELECT 1;")};
    QTest::newRow("UTF-8") << text.toUtf8() << lines << QString();
    QTest::newRow("Windows-1252") << QByteArray("-- caf\xe9\r\nSELECT 1;\n") << lines << QString();
    for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
        QTest::addRow("%s with a byte order mark", encoding)
            << withByteOrderMark(QString::fromLatin1(encoding), text) << lines << QString();
    }
    const QString nulBytes = QStringLiteral("'%1' holds NUL bytes, so it is no text file that can be read; if it is "
                                            "UTF-16, save it with a byte order mark.");
    // The lengths are given explicitly because these literals hold NUL bytes, at which a bare char
    // pointer would end. These rows expect no lines.
    QTest::newRow("a NUL byte") << QByteArray("SELECT\0 1;\n", 11) << QStringList() << nulBytes;
    QTest::newRow("UTF-16 without a mark") << QByteArray("S\0E\0L\0\n\0", 8) << QStringList() << nulBytes;
    // A character that a file may hold, but no script.
    QTest::newRow("a NUL character in UTF-16")
        << withByteOrderMark(QStringLiteral("UTF-16LE"), QStringLiteral("SELECT") + QChar(0) + QStringLiteral(" 1;\n"))
        << QStringList() << QStringLiteral("'%1' holds a NUL character, which no script may hold.");
}

} // namespace kestrova::test
