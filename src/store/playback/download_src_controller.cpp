/*
 * Works through a list of songs one at a time, saving each to disk. Adding songs starts run, which
 * moves m_currentIndex over items and awaits doItem for each; doItem picks the target path, saves
 * through a port or the source store, then has recordSaved note the file and its lyric. Pausing
 * sets just m_state, which run reads between items. Other code can clear or destroy the queue
 * during an await, so the coroutines test a QPointer and compare m_clears afterwards.
 */
#include "store/playback/download_src_controller.h"

#include "cantrel/cantrel.h"
#include "database/manager/database.h"
#include "database/sql/song_hash.h"
#include "manager/file_cache_manager.h"
#include "quillon/manager/popup.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/lyric/lyric_store.h"
#include "store/sources/src_store.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

DownloadSrcController::DownloadSrcController(QObject *parent)
    : QObject(parent)
{
}

// Dropping characters can give two songs one name: "A/B: Live" by "X.Y" becomes "AB Live - XY",
// the same as "AB Live" by "XY". If the extension matches too, doItem finds the second one's file
// present and ignores it.
QString DownloadSrcController::fileBaseName(const SongEntity_c &song)
{
    static const QString refused = QStringLiteral("*?:\"<>|./\\");
    QString name = song.name + QStringLiteral(" - ") + song.artist;
    name.removeIf([](QChar c) { return refused.contains(c); });
    return name;
}

QString DownloadSrcController::extensionFor(const SongAudioSrc_c &source)
{
    // 0xC00000 is 12582912, so that many bytes give "flac" and one byte fewer gives "mp3". Without
    // recorded info the size is unknown and "mp3" is taken.
    return source.info && source.info->size >= flacFromBytes ? QStringLiteral("flac") : QStringLiteral("mp3");
}

void DownloadSrcController::setState(DownloadSrcState_e state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void DownloadSrcController::setCurrentIndex(int index)
{
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    emit currentIndexChanged();
}

void DownloadSrcController::setItemState(int index, DownloadSrcItemState_e state)
{
    if (index < 0 || index >= items.size())
        return;
    items[index].state = state;
    if (onItemState)
        onItemState(state);
}

void DownloadSrcController::progress(int index, int value)
{
    if (onProgress)
        onProgress(index, value, 100);
}

void DownloadSrcController::addDownloadSongList(const QList<SongEntity_c> &songs)
{
    // Appending is enough for a run in progress, as its loop reads items.size() anew on each pass.
    for (const SongEntity_c &song : songs)
        items.append({DownloadSrcItemState_e::Wait, song});
    if (m_state != DownloadSrcState_e::Downloading)
        start();
    MySnackBarOptions options;
    if (onView) {
        options.buttonText = QStringLiteral("查看");
        options.onButton = onView;
    }
    MyPopup::showSnackBar(QStringLiteral("已添加下载") + QString::number(songs.size()) + QStringLiteral("首"), QString(),
                          std::move(options));
}

void DownloadSrcController::start()
{
    setState(DownloadSrcState_e::Downloading);
    // a run still finishing its item after a pause goes on: no second run over the same items
    if (m_running)
        return;
    detach(run(), "DownloadSrcController.run");
}

void DownloadSrcController::pause()
{
    setState(DownloadSrcState_e::Pause);
}

void DownloadSrcController::clearUploadList()
{
    // The index goes to -1 so that the next pass starts at 0, and the raised m_clears tells a
    // suspended run that its index no longer names the item it was working on.
    pause();
    items.clear();
    ++m_clears;
    setCurrentIndex(-1);
}

QCoro::Task<> DownloadSrcController::run()
{
    // the queue may go (the process closing) while an item is saved
    const QPointer<DownloadSrcController> self(this);
    m_running = true;
    setState(DownloadSrcState_e::Downloading);
    if (m_currentIndex < 0)
        setCurrentIndex(0);
    while (m_currentIndex < items.size()) {
        const quint64 clears = m_clears;
        auto doing = doItem(m_currentIndex);
        const DownloadSrcItemState_e state = co_await doing;
        if (!self)
            co_return;
        if (clears != m_clears) {
            // cleared meanwhile: go on with what was queued since, from its start
            if (m_state != DownloadSrcState_e::Downloading)
                break;
            if (m_currentIndex < 0)
                setCurrentIndex(0);
            continue;
        }
        // A success moves the index before the pause check, other results after it. Paused during
        // item 2, a success leaves the index at 3, while a failure leaves it at 2 and that item is
        // tried again on resume.
        if (state == DownloadSrcItemState_e::Success)
            setCurrentIndex(m_currentIndex + 1);
        if (m_state != DownloadSrcState_e::Downloading)
            break;
        if (state != DownloadSrcItemState_e::Success)
            setCurrentIndex(m_currentIndex + 1);
    }
    // At the end the index stays equal to items.size(), which is where songs added later begin.
    // Stopped earlier, the item at the index returns to Wait for the next run. The -1 left by a
    // clear matches neither branch.
    if (m_currentIndex >= items.size())
        pause();
    else if (m_currentIndex >= 0)
        items[m_currentIndex].state = DownloadSrcItemState_e::Wait;
    // Lowered before onFinish, so a callback that calls start() gets a new run instead of being
    // turned away.
    m_running = false;
    if (onFinish)
        onFinish(this);
    emit runFinished();
}

QCoro::Task<DownloadSrcItemState_e> DownloadSrcController::doItem(int index)
{
    const DownloadSrcItemState_e was = items[index].state;
    if (onItemState)
        onItemState(was);
    if (was == DownloadSrcItemState_e::Success)
        co_return DownloadSrcItemState_e::Wait; // saved before: not saved now
    progress(index, 0);
    if (m_state != DownloadSrcState_e::Downloading) {
        setItemState(index, DownloadSrcItemState_e::Wait);
        co_return DownloadSrcItemState_e::Wait;
    }
    if (onItemStart)
        onItemStart(index);
    const quint64 clears = m_clears;
    const QPointer<DownloadSrcController> self(this);
    co_await Clock::sleep(100ms);
    if (!self)
        co_return DownloadSrcItemState_e::Wait;
    if (clears != m_clears || index >= items.size())
        co_return DownloadSrcItemState_e::Wait;
    // A copy, because the awaits below let items be cleared or grow, and a reference into the list
    // could then dangle.
    const SongEntity_c song = items[index].song;

    const std::optional<SongAudioSrc_c> source = song.tryGetAudioSrc();
    auto *store = qobject_cast<SrcStore *>(parent());
    const std::optional<QString> base = m_ports.basePath ? m_ports.basePath()
                                        : store ? store->downloadConfig.value().getDownloadBasePath()
                                                : std::nullopt;
    if (!source || !base) {
        setItemState(index, DownloadSrcItemState_e::Faild);
        co_return DownloadSrcItemState_e::Faild;
    }
    // cleanPath folds the doubled slash of a base that ends in one: "/a/" gives "/a/music", not
    // "/a//music".
    const QString folder = QDir::cleanPath(*base + QStringLiteral("/music"));
    const QString target = folder + u'/' + fileBaseName(song) + u'.' + extensionFor(*source);
    progress(index, 5);
    // The extension is part of the test, so an "mp3" already there does not stop a "flac" of the
    // same song.
    if (QFileInfo::exists(target)) {
        progress(index, 100);
        ++alreadyPresent;
        setItemState(index, DownloadSrcItemState_e::Ignore);
        co_return DownloadSrcItemState_e::Ignore;
    }
    progress(index, 10);
    if (!QDir().mkpath(folder)) {
        setItemState(index, DownloadSrcItemState_e::Faild);
        co_return DownloadSrcItemState_e::Faild;
    }
    // Bytes fill the span from 10 to 80: 5 of 20 received gives 10 + 350 / 20 = 27. A total of
    // zero or less reports nothing, which also avoids a division by zero. After a clear the
    // callback stays silent, since the index may by then name another song.
    ProgressFn onBytes = [self, index, clears](qint64 received, qint64 total) {
        if (self && clears == self->m_clears && total > 0)
            self->progress(index, int(10 + 70 * received / total));
    };
    std::optional<QString> saved;
    if (m_ports.save) {
        auto saving = m_ports.save(*source, target, onBytes);
        saved = co_await saving;
    } else if (store) {
        auto saving = store->saveAudioSrcToFile(*source, target, onBytes);
        saved = co_await saving;
    }
    if (!self)
        co_return DownloadSrcItemState_e::Wait;
    if (clears != m_clears) // cleared meanwhile: the item is gone
        co_return saved ? DownloadSrcItemState_e::Success : DownloadSrcItemState_e::Faild;
    if (!saved) {
        setItemState(index, DownloadSrcItemState_e::Faild);
        co_return DownloadSrcItemState_e::Faild;
    }
    auto recording = recordSaved(index, song, *source, *saved, folder + u'/' + fileBaseName(song) + QStringLiteral(".lrc"));
    co_await recording;
    if (!self)
        co_return DownloadSrcItemState_e::Wait;
    // The file is on disk, but the index may now belong to another song, so its state is left
    // alone.
    if (clears != m_clears)
        co_return DownloadSrcItemState_e::Success;
    progress(index, 100);
    ++succeeded;
    setItemState(index, DownloadSrcItemState_e::Success);
    co_return DownloadSrcItemState_e::Success;
}

// The arguments are copies kept in the coroutine's frame, as the queue may drop the item while
// this waits. Nothing is returned: a song without a lyric still counts as saved.
QCoro::Task<> DownloadSrcController::recordSaved(int index, SongEntity_c song, SongAudioSrc_c source,
                                                 QString file, QString lyricFile)
{
    const QPointer<DownloadSrcController> self(this);
    const QString path = QFileInfo(file).absoluteFilePath();
    // the copy serves later plays of this source as a cached one
    if (auto *store = qobject_cast<SrcStore *>(parent())) {
        const qint64 id = WvnFileCacheManager_c::idOfKey(SongEntity_c::audioSrcToKey(source));
        auto using_ = store->audioCache().addUse(id, MySrcPlain_c(path, MySrcInfo_c(MySrcType_e::Local)));
        co_await using_;
        if (!self)
            co_return;
    }
    if (source.info->hash_md5 && !source.info->hash_md5->isEmpty() && WvnDataBase::isOpen()) {
        const SongHashEntityDB row = SongHashEntityDB::fromCreate(source.info->duration, source.info->hash_md5,
            source.info->hash_sha1, song.icon.toString(), path, source.info->size);
        auto writing = WvnDataBase::songHash().sets({row});
        co_await writing;
        if (!self)
            co_return;
    }
    if (!m_ports.findLyric)
        co_return;
    const quint64 clears = m_clears;
    auto finding = m_ports.findLyric(song, source);
    LyricSearchResult_c found = co_await finding;
    if (!self)
        co_return;
    if (clears == m_clears)
        progress(index, 90);
    if (!found.src || found.src->lrc.isEmpty())
        co_return;
    // A gap anywhere in the chain counts as offset 0, and the lyric is then written as found.
    const double offset = found.lyricSrc && found.lyricSrc->info && found.lyricSrc->info->offset
        ? *found.lyricSrc->info->offset : 0.0;
    if (offset != 0)
        Cantrel_c::offsetTime(found.src->lrc, offset);
    auto writing = LyricStore::writeLyricFile(*found.src, lyricFile);
    co_await writing;
}
