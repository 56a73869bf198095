/*
 * Collects settings rows, plug-ins and songs in memory and then writes them to a database in one
 * go. The adding methods only fill lists; write points Folders at m_folders, stores the rows
 * through WvnDataBase, closes it and restores the earlier folder. It has to run before the
 * driver's startProgram, because the folder reaches the program as an environment variable at its
 * start.
 */
#include "support/journey_seed.h"

#include "database/manager/database.h"
#include "database/sql/local_song.h"
#include "database/sql/plugin.h"
#include "database/sql/singletion.h"
#include "entity/plugin_item.h"
#include "entity/user_private_entity.h"
#include "platform/folders.h"
#include "quillon/util/json.h"
#include "quillon/util/setting_keys/service.h"
#include "quillon/util/setting_keys/user.h"
#include "quillon/util/url.h"
#include "support/journey_driver.h"

#include <QFileInfo>
#include <QUrl>

#include <qcoro/qcorotask.h>

void JourneySeed::setService(const QString &prefix)
{
    const QUrl url(prefix);
    Json j = Json::object();
    j["prefix"] = prefix;
    j["referer"] = prefix;
    // Keeps scheme, host and port, and drops the path and query.
    j["origin"] = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString();
    // port() is -1 when the prefix names none, and the host then stands alone; host "fake" with
    // port 8080 gives "fake:8080".
    j["host"] = url.host() + (url.port() > 0 ? QStringLiteral(":%1").arg(url.port()) : QString());
    m_rows.append({MyUrl_e::rowMyServer, JsonHelper::dump(j)});
}

void JourneySeed::signIn(qint64 uid, const QString &name, const QString &jwt)
{
    UserPrivateEntity_c session;
    session.uid = uid;
    session.name = name;
    session.jwt = jwt;
    m_rows.append({WvnSettingKey::UserPrivate, JsonHelper::dump(session.toJson())});
}

void JourneySeed::installPlugin(qint64 tag)
{
    m_plugins << tag;
}

void JourneySeed::addLocalSong(const QString &path, const QString &name, const QString &artist, qint64 durationMs)
{
    // Ids count up from 1000000 in the order of adding, so the second song gets 1000001 and no two
    // in one seed are equal.
    SongEntity_c song(1000000 + m_songs.size(), name, artist);
    song.info.duration = durationMs;
    // The size is read now, so the file should exist before this call; a missing one gives 0.
    SongAudioSrcInfo_c info(MySrcType_e::Local, QFileInfo(path).size(), durationMs, MyAudioQuality_e::Undefined,
                            QFileInfo(path).fileName());
    song.audio = {SongAudioSrc_c(path, info)};
    m_songs << song;
}

bool JourneySeed::write(JourneyDriver &driver, QString *why)
{
    // the program's own code writes the rows (protected ones sealed with the key it finds there)
    const QString before = Folders::redirectedBase();
    // Has to come before initDataBase, so that the database is opened in the seed's folder.
    Folders::redirect(m_folders);
    QString error;
    // Blocks until the coroutine is done, so the steps below run strictly in order.
    bool ok = QCoro::waitFor(WvnDataBase::initDataBase(&error));
    if (ok) {
        QList<SingletionEntityDB> rows;
        for (const auto &[key, value] : std::as_const(m_rows))
            rows << SingletionEntityDB::fromCreate(value, key);
        ok = QCoro::waitFor(WvnDataBase::singletion().sets(rows)).has_value();
        QList<PluginEntityDB> plugins;
        for (qint64 tag : std::as_const(m_plugins)) {
            MyPluginItem_c item;
            item.tag = tag;
            item.name = QStringLiteral("plug-in %1").arg(tag);
            item.version = 1;
            item.isInstalled = true;
            plugins << PluginEntityDB::fromCreate(item.toJson(), tag);
        }
        // An empty list counts as written, and nothing more is stored once an earlier write has
        // failed.
        ok = ok && (plugins.isEmpty() || QCoro::waitFor(WvnDataBase::plugins().sets(plugins)).has_value());
        QList<LocalSongEntityDB> songs;
        for (const SongEntity_c &song : std::as_const(m_songs))
            songs << LocalSongEntityDB::ofListSong(song);
        ok = ok && (songs.isEmpty() || QCoro::waitFor(WvnDataBase::localSong().sets(songs)).has_value());
        if (!ok)
            error = QStringLiteral("the rows could not be written");
        // Closed also when a write failed, and before the program opens the same database.
        WvnDataBase::closeForTests();
    }
    // Restored on success and failure alike, so the test's own folders are back in place for
    // whoever comes next.
    Folders::redirect(before);
    if (!ok) {
        if (why)
            *why = error;
        return false;
    }
    // Only after a complete write; programEnv applies it last, over the removal of the test's own
    // value.
    driver.setProgramEnv(QStringLiteral("WAVENEST_FOLDERS"), m_folders);
    return true;
}
