#pragma once

#include "entity/song_entity.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class JourneyDriver;

// What the program finds at its first start, written beforehand by the program's own
// database code into folders of its own (WAVENEST_FOLDERS): the maker's service at a
// loopback fake, the stored session of an account there (so it starts signed in),
// installed plug-ins and songs of the local library. A journey then begins where its
// steps begin, not with the screens that set these up.
class JourneySeed {
public:
    explicit JourneySeed(QString folders) : m_folders(std::move(folders)) {}

    // The service's address, written as the custom-server page writes it.
    void setService(const QString &prefix);
    // The session of a signed-in account: its id, name and session token.
    void signIn(qint64 uid, const QString &name, const QString &jwt);
    // A plug-in of this tag (its feature) installed.
    void installPlugin(qint64 tag);
    // A local file in the local library, as a scan would list it.
    void addLocalSong(const QString &path, const QString &name, const QString &artist, qint64 durationMs);

    // Writes everything into the folders and gives the program those folders; false
    // (with the reason) when the database could not be written.
    bool write(JourneyDriver &driver, QString *why = nullptr);

private:
    QString m_folders;
    QList<QPair<qint64, QString>> m_rows; // settings rows
    QList<qint64> m_plugins;
    QList<SongEntity_c> m_songs;
};
