/*
 * Gives the playing song a cover taken from its own media file when asked. The cached picture is
 * used if it exists on disk; otherwise one is extracted from the opened file after a pause. The
 * result goes to the shown icon, the background callback and the desktop's media controls in turn.
 * Each wait may outlive the song or the store, so both are tested again before the result is used.
 */
#include "entity/src_image_extend.h"
#include "manager/media_coder.h"
#include "manager/net_manager.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "store/playback/audio_store.h"

#include <QFileInfo>

namespace {

bool sameOpened(const std::optional<SongAudioSrc_c> &a, const SongAudioSrc_c &b)
{
    // With nothing open now the answer is false, so a stopped player counts as a changed song.
    return a && *a == b;
}

} // namespace

QCoro::Task<> AudioStore::tryLoadIcon()
{
    if (iconLoadTried)
        co_return;
    const std::optional<SongAudioSrc_c> tried = player->audioSrc();
    const std::optional<SongAudioSrc_c> opened = player->playingAudioSrc();
    // asked before the player opened the file: a later ask may still extract
    if (!tried || !opened)
        co_return;
    // Set before the first wait, so a second call during the waits returns at once;
    // onPlayerResolved clears it.
    iconLoadTried = true;
    if (tried->src.isEmpty())
        co_return;
    const MySrcType_e kind = tried->info->type;
    if (kind == MySrcType_e::Bili || kind == MySrcType_e::Asset || kind == MySrcType_e::Disable)
        co_return;
    const auto alive = m_iconAlive.watch();
    const MySrcPlain_c cacheId = WvnMediaCoder_c::getAudioIconLocalCacheId(*tried);
    std::optional<MySrcPlain_c> cover;
    const std::optional<QString> file = WvnMediaCoder_c::to().imageCachePath(cacheId.src);
    if (file && QFileInfo::exists(*file)) {
        cover = cacheId;
    } else {
        co_await Clock::sleep(std::chrono::milliseconds(2000));
        if (!alive || !sameOpened(player->playingAudioSrc(), *opened))
            co_return;
        auto saving = WvnMediaCoder_c::to().saveSongIcon(*opened, *tried);
        cover = co_await saving;
        if (!alive)
            co_return;
        co_await Clock::sleep(std::chrono::milliseconds(500));
        if (!alive)
            co_return;
    }
    if (!sameOpened(player->playingAudioSrc(), *opened) || !cover)
        co_return;
    if (m_iconShowType == MyIconShowType_e::Video) {
        setIconSrc(std::nullopt);
        co_return;
    }
    const MySrcImage_c image = MySrcImage_c::fromMySrc(*cover);
    // Compared before setIconSrc replaces iconSrc; afterwards the two would no longer tell an
    // unchanged source from a new one.
    if (iconSrc && iconSrc->src == image.src) {
        ++m_iconReloadCount;
        emit iconReloadCountChanged();
    }
    setIconSrc(image);
    if (onIconExtracted)
        onIconExtracted();
    // the desktop's media controls show the new cover too
    if (!player->ports().taskbar)
        co_return;
    auto uriOf = MySrcImageExtend_c::toUri(image);
    const std::optional<QUrl> uri = co_await uriOf;
    auto headersOf = WvnNetManager_c::autoGetHeaders(image.toMySrc());
    const std::optional<MyHeaders> headers = co_await headersOf;
    // The port is asked for again because it may have gone during the two waits above.
    if (!alive || !uri || !player->ports().taskbar || !sameOpened(player->playingAudioSrc(), *opened))
        co_return;
    player->ports().taskbar->updateMediaItemCover(uri->toString(QUrl::FullyEncoded), headers.value_or(MyHeaders{}));
}
