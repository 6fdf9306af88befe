#include "platform/TextDecoding.h"

#include <QStringDecoder>

namespace kestrova
{

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) {
        text = ansi(bytes);
        if (!ansi.hasError()) {
            return text;
        }
    }
    return QString::fromLatin1(bytes);
}

} // namespace kestrova
