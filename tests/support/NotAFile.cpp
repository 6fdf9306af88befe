#include "NotAFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace kestrova::test
{

NotAFile::NotAFile(const QString &kind, const QString &path) : m_path(path)
{
    if (kind == QLatin1String("folder")) {
        m_valid = QDir().mkpath(path);
    } else if (kind == QLatin1String("named pipe")) {
        m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (m_valid) {
            m_thread = std::thread([this] { run(); });
        }
    }
}

NotAFile::~NotAFile()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void NotAFile::run()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, 1s, [this] { return m_stop; })) {
        return;
    }
    const QByteArray path = QFile::encodeName(m_path);
    while (!m_wake.wait_for(lock, 100ms, [this] { return m_stop; })) {
        // Opened for reading and writing, a pipe never waits; a reader waiting on it goes on, and
        // once it is closed again that reader sees the end of the file.
        const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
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
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void addEncodedScriptTexts()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    const QString text = QStringLiteral("-- caf\u00e9\r\nSELECT 1;\n");
    const QStringList lines{QStringLiteral("-- caf\u00e9"), QStringLiteral("SELECT 1;")};
    QTest::newRow("UTF-8") << text.toUtf8() << lines;
    QTest::newRow("Windows-1252") << QByteArray("-- caf\xe9\r\nSELECT 1;\n") << lines;
    for (const char *encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
        QTest::addRow("%s with a byte order mark", encoding)
            << withByteOrderMark(QString::fromLatin1(encoding), text) << lines;
    }
    QTest::newRow("a NUL character") << QByteArray("SELECT\0 1;\n", 11) << QStringList();
}

} // namespace kestrova::test
