#pragma once
// Project chunks the console must refuse whole, as a user's project file may hold them, made
// from a chunk a console saved with an edit buffer: the framing right but a body it cannot load,
// a chunk cut short, and older-form chunks (any first four bytes other than "HXZT") holding what
// that form cannot.

#include <QByteArray>
#include <QList>
#include <QtEndian>

struct TDamagedProject {
    const char* name;
    QByteArray chunk;
};

// `saved`: "HXZT", "2000", the body's length and a body whose document data hold an edit buffer.
inline QList<TDamagedProject> damagedProjects(const QByteArray& saved)
{
    constexpr qsizetype kHead = 12;
    constexpr quint32 kImageSize = 522624;
    constexpr qsizetype kOlderFields = 280;
    constexpr qsizetype kOlderImageFlag = 276;
    // The document data: the image's length, the image, then the edit buffer's marker.
    const qsizetype marker = saved.indexOf(QByteArray("\0\0\0\x0dVCE_EDIT_BUF\0", 17));
    const qsizetype image = marker - qsizetype(kImageSize);
    const qsizetype imageLength = image - 4;
    const auto withLengthOfBody = [](QByteArray chunk) {
        qToBigEndian<quint32>(quint32(chunk.size() - kHead), chunk.data() + 8);
        return chunk;
    };
    const auto withTag = [&saved](const char* tag) { return QByteArray(tag, 4) + saved.mid(4); };

    QByteArray longerImage = saved;
    qToBigEndian<quint32>(kImageSize + 1, longerImage.data() + imageLength);
    longerImage.insert(marker, '\0');
    QByteArray preferences = saved;
    preferences.replace(kHead, 8, QByteArray(8, '\xFF'));
    // An older chunk: channel 1, device 1, no ports, image flag 1, an image whose header is
    // damaged.
    QByteArray olderFields(kOlderFields, '\0');
    olderFields[kOlderImageFlag] = 1;
    QByteArray brokenImage = saved.mid(image, kImageSize);
    brokenImage[0] = char(brokenImage.at(0) ^ 0xFF);
    QByteArray olderChannel(kOlderFields, '\0');
    olderChannel[0] = char(200);

    return {
        {"garbage body", saved.left(kHead) + QByteArray(saved.size() - kHead, '\x5A')},
        {"library image one byte too long", withLengthOfBody(longerImage)},
        {"body cut short with a matching length", withLengthOfBody(saved.left(image + 1000))},
        {"preference bytes of 0xFF", preferences},
        {"older form with a broken image", olderFields + brokenImage},
        {"older form on channel 200", olderChannel},
        {"tag HXZU", withTag("HXZU")},
        {"tag hxzt", withTag("hxzt")},
        {"tag XXXX", withTag("XXXX")},
        {"another version", QByteArray("HXZT2001") + saved.mid(8)},
        {"cut in the head", saved.left(6)},
        {"empty", QByteArray()},
    };
}
