/*
 * Edits a private copy of one cloud file's record and hands it back to the store. The route
 * argument picks the record and fills the text fields; edits stay in those fields until save() has
 * checked them and moves them into the copy. Saving and picking a cover are coroutines that may
 * outlast the form, so each takes a watch on m_alive before it waits and tests it before touching
 * members again.
 */
#include "app/cloud/edit_music_cloud_song.h"

#include "app/shell/route_table.h"
#include "plugin/cloud/music_cloud_store.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "store/shell/image_picker.h"

WvnEditMusicCloudSong::WvnEditMusicCloudSong(MusicCloudStore *store, MyRoute_c *navigator, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

void WvnEditMusicCloudSong::setRouteArgument(const QVariant &arg)
{
    m_id = arg.toString();
    // Cleared first, so an id that is not found leaves a record with an empty file id, which
    // save() refuses.
    m_song = MusicCloudFileEntity_c();
    MusicCloudStore *s = m_store;
    // fileList is dereferenced, so it is read only once the directory exists and
    // parseContentFiles() has succeeded.
    if (s && s->cloudDir && s->cloudDir->parseContentFiles())
        for (const MusicCloudFileEntity_c &f : std::as_const(*s->cloudDir->fileList))
            if (f.fileNameId == m_id) {
                m_song = f.copyWith();
                break;
            }
    m_name = m_song.info.name;
    m_artist = m_song.info.artist;
    emit changed();
}

void WvnEditMusicCloudSong::setName(const QString &v)
{
    if (m_name == v)
        return;
    m_name = v;
    emit changed();
}

void WvnEditMusicCloudSong::setArtist(const QString &v)
{
    if (m_artist == v)
        return;
    m_artist = v;
    emit changed();
}

QString WvnEditMusicCloudSong::cover() const
{
    return m_song.icon.src.isEmpty() ? QString() : m_song.icon.toString();
}

void WvnEditMusicCloudSong::pickCover()
{
    detach(pickCoverDo(), "WvnEditMusicCloudSong.pickCover");
}

QCoro::Task<bool> WvnEditMusicCloudSong::pickCoverDo()
{
    const auto alive = m_alive.watch();
    MyImagePicker_c::Args args;
    args.enableEmpty = true;
    auto picking = MyImagePicker_c::localImagePicker(args);
    const std::optional<MySrcImage_c> picked = co_await picking;
    if (!picked || !alive)
        co_return false;
    // The new cover goes straight into the record, unlike the name and artist, and reaches the
    // store with the next save().
    m_song.icon = picked->toMySrc();
    emit changed();
    co_return true;
}

// lengths in UTF-16 code units, as the playlist store counts them
std::optional<QString> WvnEditMusicCloudSong::checkName(const QString &name)
{
    if (name.isEmpty() || name.size() > 1000)
        return QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符");
    return std::nullopt;
}

std::optional<QString> WvnEditMusicCloudSong::checkArtist(const QString &artist)
{
    if (artist.size() > 1000)
        return QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符");
    return std::nullopt;
}

void WvnEditMusicCloudSong::submit()
{
    detach([](WvnEditMusicCloudSong *self) -> QCoro::Task<> {
        auto saving = self->save();
        co_await saving;
    }(this), "WvnEditMusicCloudSong.submit");
}

QCoro::Task<bool> WvnEditMusicCloudSong::save()
{
    if (m_busy)
        co_return false;
    if (const auto bad = checkName(m_name)) {
        MyPopup::showSWinToast(*bad);
        co_return false;
    }
    if (const auto bad = checkArtist(m_artist)) {
        MyPopup::showSWinToast(*bad);
        co_return false;
    }
    MusicCloudStore *s = m_store;
    // The store is held weakly and may be gone by now; the empty id is the record that
    // setRouteArgument() did not find.
    if (!s || m_song.fileNameId.isEmpty())
        co_return false;
    m_song.info.name = m_name;
    m_song.info.artist = m_artist;
    m_song.info.lasted_time = Clock::get().nowMs();
    const auto alive = m_alive.watch();
    // Set before the wait, so a second submit during the upload returns at the top of save().
    m_busy = true;
    emit changed();
    auto replacing = s->replaceFile(m_song);
    const bool ok = co_await replacing;
    // From here on members may no longer exist; `ok` lives in the coroutine's own frame and can
    // still be returned.
    if (!alive)
        co_return ok;
    m_busy = false;
    emit changed();
    // On failure the page stays open with the typed texts, and since busy is off again the user
    // can retry.
    if (ok) {
        emit finished(true);
        m_place.back(true);
    }
    co_return ok;
}
