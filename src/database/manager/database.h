#pragma once

#include "database/manager/collection_manager.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The row classes; a caller includes the header of each row class it uses.
class PlaylistEntityDB;
class WebdavEntityDB;
class SongEntityDB;
class SingletionEntityDB;
class LocalSongEntityDB;
class HistorySongEntityDB;
class FileCacheEntityDB;
class LyricEntityDB;
class LyricSrcEntityDB;
class LocalLyricEntityDB;
class PluginEntityDB;
class SongHashEntityDB;
class AudioWaveDBEntityDB;
class LyricCacheEntityDB;

using PlaylistCollectionManager = MyCollectionManager<PlaylistEntityDB>;
using WebdavDBManager = MyCollectionManager<WebdavEntityDB>;
using SongDBManager = MyCollectionManager<SongEntityDB>;
using LocalSongCollectionManager = MyCollectionManager<LocalSongEntityDB>;
using HistorySongCollectionManager = MyCollectionManager<HistorySongEntityDB>;
using LyricCollectionManager = MyCollectionManager<LyricEntityDB>;
using LyricSrcCollectionManager = MyCollectionManager<LyricSrcEntityDB>;
using LyricCacheCollectionManager = MyCollectionManager<LyricCacheEntityDB>;
using SingletionDBManager = MyCollectionManager<SingletionEntityDB>;
using FileCacheCollectionManager = MyCollectionManager<FileCacheEntityDB>;
using SongHashCollectionManager = MyCollectionManager<SongHashEntityDB>;
using AudioWaveCollectionManager = MyCollectionManager<AudioWaveDBEntityDB>;
using PluginCollectionManager = MyCollectionManager<PluginEntityDB>;
using LocalLyricCollectionManager = MyCollectionManager<LocalLyricEntityDB>;

// All local state: one SQLite database in the program's data folder, one table per
// collection, reached through the static accessors once initDataBase has completed.
class WvnDataBase {
public:
    // Opens the database (creating its folder) with the fourteen collections; a database
    // an earlier version kept under the documents folder is moved here first, once.
    // False, with the reason, when it cannot be opened or is open already.
    static QCoro::Task<bool> initDataBase(QString *error = nullptr);
    // Starts that open on its worker now; the next initDataBase takes it up and reports
    // it (so a start opens the file while its logger and window are still being made).
    static void openAhead();
    // Empties every collection in one write transaction, then gives the freed space
    // back to the file system; the database stays open. False when the clear failed.
    static QCoro::Task<bool> clearDataBase();
    // Puts the settings row of the key with the value, or deletes it when the value
    // is absent or equals removeData; true when the write was stored.
    static QCoro::Task<bool> setSingle(
        std::optional<QString> value, qint64 key, std::optional<QString> removeData = std::nullopt);
    // The size of the database files in bytes.
    static QCoro::Task<std::optional<qint64>> sizeInBytes();

    // The open database (null before initDataBase has completed).
    static DbWorker *database();
    static bool isOpen() { return database() != nullptr; }
    // data/database/sqlite/ and the database file in it (the old place when a move failed).
    static QString folder();
    static QString file();
    // Where an earlier version kept it: documents/database/sqlite/wavenest.db.
    static QString legacyFile();

    // The managers, in the order the collections are opened.
    static PlaylistCollectionManager &playlist();
    static WebdavDBManager &webdav();
    static SongDBManager &song();
    static SingletionDBManager &singletion();
    static LocalSongCollectionManager &localSong();
    static HistorySongCollectionManager &historySong();
    static FileCacheCollectionManager &fileCache();
    static LyricCollectionManager &lyric();
    static LyricSrcCollectionManager &lyricSrc();
    static LocalLyricCollectionManager &localLyric();
    static PluginCollectionManager &plugins();
    static SongHashCollectionManager &songHash();
    static AudioWaveCollectionManager &audioWave();
    static LyricCacheCollectionManager &lyricCache();

    // Finishes every queued operation and closes the database, so a test can open it again.
    static void closeForTests();
};
