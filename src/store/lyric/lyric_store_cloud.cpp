/*
 * Loads, changes and exports the user's cloud lyrics and answers the lyric picker, as coroutines
 * over the installed cloud port. The list is fetched once and kept; a write asks the service
 * first, then starts a fresh load without waiting, so the kept list catches up after the caller
 * has its answer. Code that touches the store after a co_await first checks an alive watch taken
 * before it. The picker's choice and its use report both work on the song the last search
 * remembered.
 */
#include "store/lyric/lyric_store.h"

#include "cantrel/cantrel.h"
#include "quillon/manager/popup.h"
#include "quillon/util/async.h"
#include "quillon/util/logger.h"
#include "store/sources/src_store.h"

#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

// The user's own cloud lyrics, the lyric picker's port and lyric files.

void LyricStore::set_lrcs_my(std::optional<QList<LyricEntity_c>> list)
{
    m_lrcs_my = std::move(list);
    // Sent after the assignment, so a slot that calls lrcs_my() reads the new list.
    emit lrcsMyChanged();
    update();
}

QCoro::Task<bool> LyricStore::load_created()
{
    if (!cloud || !cloud->isSignedIn())
        co_return false;
    // Taken before the wait because the store may be destroyed while the coroutine is suspended;
    // the members may be touched afterwards only if the watch still holds.
    const AliveToken::Watch alive = m_alive.watch();
    auto loading = cloud->load_created();
    std::optional<QList<LyricEntity_c>> records = co_await loading;
    // a sign-out while loading leaves nothing of that user
    if (!alive || !records || !cloud->isSignedIn())
        co_return false;
    set_lrcs_my(std::move(records));
    co_return true;
}

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricStore::getCreatedLyrics()
{
    // Only none starts a load. A loaded but empty list is a valid answer and is not fetched again,
    // while a failed load leaves none and the next call tries again.
    if (!m_lrcs_my) {
        const AliveToken::Watch alive = m_alive.watch();
        auto loading = load_created();
        co_await loading;
        if (!alive)
            co_return std::nullopt;
    }
    // a copy: an lvalue given to co_return is moved from
    std::optional<QList<LyricEntity_c>> out = m_lrcs_my;
    co_return out;
}

namespace {
// Starts a load nobody waits for. Its result is dropped, and a load that fails leaves the previous
// list in place.
void reload(LyricStore *store)
{
    detach(store->load_created(), "LyricStore.load_created");
}
} // namespace

QCoro::Task<bool> LyricStore::post_remove_created_lyric(LyricEntity_c record)
{
    if (!cloud)
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto asking = cloud->post_remove_created_lyric(std::move(record));
    const bool ok = co_await asking;
    // The watch guards only the reload, which runs even after a refusal. The answer is a local of
    // the coroutine and can be returned when the store is gone.
    if (alive)
        reload(this);
    co_return ok;
}

QCoro::Task<bool> LyricStore::post_set_create_info(LyricEntity_c record)
{
    if (!cloud)
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto asking = cloud->post_set_create_info(std::move(record));
    const bool ok = co_await asking;
    if (alive)
        reload(this);
    co_return ok;
}

QCoro::Task<bool> LyricStore::post_order_create(QList<qint64> ids)
{
    if (!cloud)
        co_return false;
    const AliveToken::Watch alive = m_alive.watch();
    auto asking = cloud->post_order_create(std::move(ids));
    const bool ok = co_await asking;
    // Unlike the removal and the edit, a refused order starts no reload, so lrcs_my keeps the
    // sequence it had.
    if (ok && alive)
        reload(this);
    co_return ok;
}

QCoro::Task<std::optional<QString>> LyricStore::saveLyricToFile(LyricSrcEntity_c lyric, QString name,
                                                                QString appendDirPath)
{
    static const QString ext = QStringLiteral(".lrc");
    // The comparison is case-sensitive: "a.lrc" stays as it is, "a.LRC" becomes "a.LRC.lrc".
    if (!name.endsWith(ext))
        name += ext;
    std::optional<QString> file;
    // the source store makes the name one safe component and keeps it inside the folder
    if (SrcStore *src = SrcStore::to()) {
        auto making = src->saveFile(name, appendDirPath);
        file = co_await making;
    }
    // Reached both without a source store and when that store could make no file.
    if (!file) {
        lyricFileFailed(QStringLiteral("no file can be made there"), {});
        co_return std::nullopt;
    }
    auto writing = writeLyricFile(std::move(lyric), *file);
    const bool written = co_await writing;
    // A failed write has already been logged and told by writeLyricFile, so it is only turned into
    // none here.
    co_return written ? file : std::nullopt;
}

QCoro::Task<bool> LyricStore::writeLyricFile(LyricSrcEntity_c lyric, QString file)
{
    const QString text = Cantrel_c::encodeLrcString(lyric.lrc);
    // The worker thread gets its own copies of the path and the encoded bytes and uses nothing of
    // the coroutine. It hands back an error text, where empty means success.
    auto writing = QtConcurrent::run([path = file, bytes = text.toUtf8()]() -> QString {
        // QSaveFile writes to a temporary file and replaces the target at commit, so a failure
        // part way leaves an existing lyric file as it was.
        QSaveFile out(path);
        // A short write counts as a failure too. An error without a text gets a fixed one, since
        // an empty string would be read as success.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            return out.errorString().isEmpty() ? QStringLiteral("write failed") : out.errorString();
        return QString();
    });
    const QString error = co_await writing;
    if (error.isEmpty())
        co_return true;
    lyricFileFailed(error, file);
    co_return false;
}

void LyricStore::lyricFileFailed(const QString &error, const QString &file)
{
    QStringList messages{error};
    if (!file.isEmpty())
        messages << file;
    mylog().severe(MyLogItem(QStringLiteral("歌词下载失败"), messages));
    MyPopup::showSWinToast(QStringLiteral("歌词下载失败，可能该歌词名称不合法或没有文件写入权限"));
}

QCoro::Task<LyricSearchResult_c> LyricStore::findSongLyric(SongEntity_c song, SongAudioSrc_c source)
{
    // the search remembers its song for the picker; this one is not the playing song
    const std::optional<std::pair<SongEntity_c, SongAudioSrc_c>> playing = m_song;
    // A QCoro task starts running at the call, so the search has already reached its first
    // suspension when the next line runs. This relies on the search setting m_song before that
    // point.
    auto finding = load_lyric_src_fromSong(song, source, source);
    // Put back before the wait, not after it: a song that starts playing while the search is
    // suspended would otherwise be overwritten with the older one.
    m_song = playing;
    co_return co_await finding;
}

// ---------------------------------------------------------------- the picker's port

QCoro::Task<std::optional<QList<LyricEntity_c>>> LyricStore::searchLyrics(QString text)
{
    if (!cloud)
        co_return std::nullopt;
    auto searching = cloud->load_search(std::move(text));
    co_return co_await searching;
}

QCoro::Task<QList<LyricEntity_c>> LyricStore::createdLyrics()
{
    auto loading = getCreatedLyrics();
    // The picker gets an empty list alike for a signed-out user, a failed load and a user without
    // lyrics.
    co_return (co_await loading).value_or(QList<LyricEntity_c>());
}

QCoro::Task<std::optional<LyricSrcEntity_c>> LyricStore::loadLyricSrc(LyricEntity_c lyric)
{
    auto loading = load_lyric_src(std::move(lyric), true);
    co_return co_await loading;
}

void LyricStore::reportUse(const LyricEntity_c &lyric, const SongLyricSrc_c &binding)
{
    Q_UNUSED(lyric)
    if (!cloud || !m_song || m_song->first.audio.isEmpty())
        return;
    const SongEntity_c &song = m_song->first;
    // The use is reported for the song's first audio source, whichever source the search looked
    // at.
    const SongAudioSrc_c &first = song.audio.first();
    detach(cloud->post_addUseLyric(first, binding, song.info.toJson(), first.info->hash_md5, first.info->hash_sha1),
           "LyricStore.post_addUseLyric");
}

QCoro::Task<> LyricStore::choosePlayingLyric(SongLyricSrc_c binding)
{
    if (!m_song || m_song->first.audio.isEmpty())
        co_return;
    const QString key = SongEntity_c::audioSrcToKey(m_song->first.audio.first());
    // A Disable binding may come with an empty src, so it is recognised before the emptiness test;
    // otherwise switching the lyric off would be taken for clearing the choice.
    const bool disabled = binding.info && binding.info->type == MySrcType_e::Disable;
    if (binding.src.isEmpty() && !disabled) {
        songLrcMap().remove(key);
        co_return;
    }
    // Remembered before the lyric is loaded, so the choice stays for this run even if set_slrc
    // fails.
    songLrcMap().insert(key, binding);
    auto setting = set_slrc(binding, disabled ? LyricSourceType_e::Disable : LyricSourceType_e::MyId);
    co_await setting;
}
