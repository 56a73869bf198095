/*
 * Edits one song in a working copy and hands the result back when its page closes. The name and
 * artist stay in their text boxes until save checks them and copies them into the song, while
 * source text, part number and kind go straight into the source at the current index. Lookups and
 * pickers are coroutines: after the wait they check that the editor still lives, and those that
 * fill a source also check that it is still the current one. On the edit page the mode must be set
 * before the route argument; the plug-ins may arrive before or after it.
 */
#include "app/songedit/song_editor.h"

#include "app/shell/route_table.h"
#include "app/songedit/song_src_editor.h"
#include "app/songedit/song_src_sheet.h"
#include "manager/bili_ids.h"
#include "manager/view_str.h"
#include "plugin/bili/bili_plugin.h"
#include "quillon/manager/popup.h"
#include "quillon/util/clock.h"
#include "quillon/util/files.h"
#include "entity/webdav_entity.h"
#include "store/playlists/playlist_patterns.h"
#include "store/shell/image_picker.h"

#include <algorithm>

namespace {
// Lets a task with a result go to detach as one without. The task is taken by value, so this
// coroutine's frame keeps it until it ends.
template<class T> QCoro::Task<> dropSongEditorResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

SongAudioSrc_c emptySource(MySrcType_e kind)
{
    return SongAudioSrc_c(QString(), SongAudioSrcInfo_c(kind));
}
} // namespace

// One instance for the whole program, made at first use. Its lookups start as stubs that find
// nothing, so importBiliDo can call them unchecked; the pickers start empty and are tested before
// they are called.
SongEditorPorts &SongEditorPorts::get()
{
    static SongEditorPorts ports = [] {
        SongEditorPorts p;
        p.setVideoSite(nullptr);
        return p;
    }();
    return ports;
}

// The client is captured as a plain pointer, so it must outlive these lookups; setting null puts
// the stubs back.
void SongEditorPorts::setVideoSite(BiliPlugin_c *client)
{
    if (!client) {
        videoInfo = [](QString) -> QCoro::Task<std::optional<BiliVideoInfoEntity_c>> { co_return std::nullopt; };
        audioInfo = [](QString) -> QCoro::Task<std::optional<BiliAudioInfoEntity_c>> { co_return std::nullopt; };
        return;
    }
    videoInfo = [client](QString bvid) { return client->getBiliVideoInfo(std::move(bvid)); };
    audioInfo = [client](QString auid) { return client->getBiliAudioInfo(std::move(auid)); };
}

WvnSongEditor::WvnSongEditor(MyRoute_c *navigator, QObject *parent) : QObject(parent)
{
    resetNew(true);
    loadBoxes();
    if (navigator)
        m_place.take(*navigator); // made while its page is pushed: the top page is this one
}

// Example: a Bili source opened with its plug-in off sits in the form as Undefined and goes back
// as Bili. The type is tested again here, so a source that is no longer Undefined keeps what it
// has.
SongEntity_c WvnSongEditor::saved() const
{
    SongEntity_c out = m_song;
    const int at = m_opened.at;
    if (m_opened.shownAsCustom && at >= 0 && at < out.audio.size() && out.audio[at].info->type == MySrcType_e::Undefined)
        out.audio[at].info->type = m_opened.kind;
    return out;
}

// The sid of -1 stands until save draws one for a new song. Without a source the list stays empty,
// and setRouteArgument adds one itself. The boxes are not touched, so the caller must run
// loadBoxes afterwards.
void WvnSongEditor::resetNew(bool withSource)
{
    m_song = SongEntity_c(-1, QString(), QString());
    m_song.info.listen_num = 0;
    m_song.audio.clear();
    if (withSource)
        m_song.audio << emptySource(m_plugins.bili ? MySrcType_e::Bili : MySrcType_e::Local);
    m_index = 0;
}

void WvnSongEditor::loadBoxes()
{
    m_name.setValue(m_song.name);
    m_artist.setValue(m_song.artist);
    const auto first = m_song.tryGetAudioSrc(0);
    m_src.setValue(first ? first->src : QString());
    const auto pindex = first ? first->info->firstAddInfo() : std::nullopt;
    m_pindex.setValue(pindex.value_or(QStringLiteral("1")));
}

// Ignored once the route argument has been taken, because that argument was already read for the
// mode then set.
void WvnSongEditor::setEditing(bool on)
{
    if (on == m_editing || m_taken)
        return;
    m_editing = on;
    emit changed();
}

// Only the first argument counts. On the add form it is marked as taken too and then left unused,
// which also fixes the mode. An argument that is no SongEntity_c gives a blank song, and an empty
// source list gets one Undefined source, so audio[0] exists below.
void WvnSongEditor::setRouteArgument(const QVariant &argument)
{
    if (m_taken)
        return;
    m_taken = true;
    if (!m_editing)
        return;
    if (argument.metaType() == QMetaType::fromType<SongEntity_c>()) {
        m_song = argument.value<SongEntity_c>().copyWith(); // the caller's record stays as it was
    } else {
        resetNew(false);
    }
    if (m_song.audio.isEmpty())
        m_song.audio << emptySource(MySrcType_e::Undefined);
    // decided once the plug-ins are known: read before them, every kind would look off
    m_opened = OpenedKind{0, m_song.audio[0].info->type, false};
    applyOpenedKind();
    m_index = 0;
    loadBoxes();
    emit changed();
    refresh();
}

// Called from setRouteArgument and setPlugins; the later of the two does the work. It starts from
// the recorded kind, not the shown one, so it can run again when the plug-ins change and give the
// source its own kind back.
void WvnSongEditor::applyOpenedKind()
{
    if (!m_editing || !m_pluginsKnown || m_opened.at < 0 || m_opened.at >= m_song.audio.size())
        return;
    const MySrcType_e shown = SongSrcKinds::keptOnOpen(m_opened.kind, m_plugins);
    m_song.audio[m_opened.at].info->type = shown;
    m_opened.shownAsCustom = shown != m_opened.kind;
}

void WvnSongEditor::setPlugins(const WvnPluginSwitches &plugins)
{
    m_plugins = plugins;
    m_pluginsKnown = true;
    if (!m_song.audio.isEmpty()) {
        SongAudioSrc_c &first = m_song.audio[0];
        // a new song's empty first source follows the video site's plug-in
        if (!m_editing && m_song.audio.size() == 1 && first.src.isEmpty()
            && (first.info->type == MySrcType_e::Bili || first.info->type == MySrcType_e::Local))
            first.info->type = plugins.bili ? MySrcType_e::Bili : MySrcType_e::Local;
    }
    applyOpenedKind();
    // Both signals are needed: kindLabels listens to changed, kindIndex and canPick to
    // songChanged.
    emit changed();
    refresh();
}

void WvnSongEditor::start()
{
    if (m_started)
        return;
    m_started = true;
    detach(startDo(), "SongEditor.start");
}

QCoro::Task<> WvnSongEditor::startDo()
{
    // Taken before the wait: the editor may be destroyed meanwhile, and no member may be touched
    // until alive is checked.
    const auto alive = m_alive.watch();
    auto reading = WvnPluginSwitches::load();
    const WvnPluginSwitches plugins = co_await reading;
    if (alive)
        setPlugins(plugins);
}

QString WvnSongEditor::title() const
{
    return m_editing ? QStringLiteral("修改歌曲信息") : QStringLiteral("添加歌曲");
}

QString WvnSongEditor::buttonText() const
{
    return m_editing ? WvnViewStr_e::btn_edit() : QStringLiteral("  ") + WvnViewStr_e::btn_add() + QStringLiteral("  ");
}

QString WvnSongEditor::counterText() const
{
    return QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(m_song.audio.size());
}

QStringList WvnSongEditor::kindLabels() const
{
    QStringList out;
    for (MySrcType_e k : SongSrcKinds::offered(m_plugins))
        out << SongSrcKinds::label(k);
    return out;
}

int WvnSongEditor::kindIndex() const
{
    return int(SongSrcKinds::offered(m_plugins).indexOf(currentKind()));
}

QString WvnSongEditor::kindExplain() const
{
    return SongSrcKinds::explain(currentKind());
}

QString WvnSongEditor::fields() const
{
    return SongSrcKinds::fields(currentKind());
}

// A WebDAV text packs an inner source with a path of its own: src "nas" and path "/a.mp3" show as
// "[nas] /a.mp3".
QString WvnSongEditor::srcShown() const
{
    const QString text = m_src.value();
    if (currentKind() == MySrcType_e::Webdav) {
        const WebdavSrc_c inner = WebdavSrc_c::fromString(text);
        const QString id = inner.src.isEmpty() ? QStringLiteral("空") : inner.src;
        return u'[' + id + QStringLiteral("] ") + inner.info->path;
    }
    return text.isEmpty() ? QStringLiteral("[空]") : text;
}

QString WvnSongEditor::srcFileName() const
{
    const QString text = currentKind() == MySrcType_e::Webdav ? WebdavSrc_c::fromString(m_src.value()).info->path
                                                              : m_src.value();
    return MyFiles::getFileName(text);
}

// An installed port converts to true. Bili is answered by pickPart, as pickDo has no picker for
// it.
bool WvnSongEditor::canPick() const
{
    const SongEditorPorts &p = SongEditorPorts::get();
    switch (currentKind()) {
    case MySrcType_e::Local: return bool(p.pickLocal);
    case MySrcType_e::MyId: return bool(p.pickMusicCloud);
    case MySrcType_e::Webdav: return bool(p.pickWebdav);
    case MySrcType_e::Bili: return bool(p.pickPart);
    default: return false;
    }
}

// The pointer belongs to a source in the list, so fetch it anew after a wait or once the list was
// replaced.
SongAudioSrcInfo_c *WvnSongEditor::currentInfo()
{
    if (m_index < 0 || m_index >= m_song.audio.size())
        return nullptr;
    return m_song.audio[m_index].info.get();
}

void WvnSongEditor::setSrc(const QString &text)
{
    m_src.setValue(text);
    // Unchanged text ends here, so a box reporting back the value just set raises no second
    // songChanged.
    if (m_index >= 0 && m_index < m_song.audio.size() && m_song.audio[m_index].src != text) {
        m_song.audio[m_index].src = text;
        refresh();
    }
}

void WvnSongEditor::setPindex(const QString &text)
{
    m_pindex.setValue(text);
    if (SongAudioSrcInfo_c *info = currentInfo())
        info->setAddInfoItem(text);
}

void WvnSongEditor::selectKind(int n)
{
    const QList<MySrcType_e> kinds = SongSrcKinds::offered(m_plugins);
    if (n >= 0 && n < kinds.size())
        setKind(kinds[n]);
}

void WvnSongEditor::setKind(MySrcType_e kind)
{
    SongAudioSrcInfo_c *info = currentInfo();
    if (!info || info->type == kind)
        return;
    info->type = kind; // the text and the other fields stay
    // With at on -1, neither saved nor applyOpenedKind puts the recorded kind back. Picking the
    // kind already shown has returned above, so that source is still saved with its recorded kind.
    if (m_index == m_opened.at)
        m_opened.at = -1; // chosen: saved as chosen
    refresh();
}

std::optional<QString> WvnSongEditor::checkTexts(const QString &name, const QString &artist)
{
    if (!PlaylistPatterns::matches(PlaylistPatterns::reg_song_name(), name))
        return QStringLiteral("歌曲名称 不符合要求, 限制1 ~ 1000个字符");
    if (!PlaylistPatterns::matches(PlaylistPatterns::reg_song_artist(), artist))
        return QStringLiteral("艺术家 不符合要求, 限制0 ~ 1000个字符");
    return std::nullopt;
}

bool WvnSongEditor::save()
{
    const QString name = m_name.value();
    const QString artist = m_artist.value();
    if (const auto bad = checkTexts(name, QString())) {
        MyPopup::showSWinToast(*bad);
        return false;
    }
    m_song.name = name;
    if (const auto bad = checkTexts(name, artist)) {
        MyPopup::showSWinToast(*bad);
        return false;
    }
    m_song.artist = artist;
    const qint64 now = Clock::get().nowMs();
    if (m_editing) {
        m_song.info.lasted_time = now;
    } else {
        // A new song gets its sid here, and its created_time replaces one filled in by an import;
        // an edited song keeps the ones it has.
        m_song.sid = SongEntity_c::randSid();
        m_song.info.created_time = now;
        m_song.info.append_time = now;
    }
    return m_place.back(QVariant::fromValue(saved()));
}

void WvnSongEditor::setImporting(bool on)
{
    if (on == m_importing)
        return;
    m_importing = on;
    emit importingChanged();
}

void WvnSongEditor::importBili()
{
    detach(dropSongEditorResult(importBiliDo()), "SongEditor.importBili");
}

// The part box decides. With 3 pages, "2" takes title, picture and duration from pages[1], while
// "9" or "abc" takes the video's own. A video of one page uses its own title even when the box
// says 1. The owner and the creation time come from the video either way.
void WvnSongEditor::fillFromVideo(const BiliVideoInfoEntity_c &video)
{
    bool ok = false;
    const qint64 p = m_pindex.value().toLongLong(&ok);
    const bool onePart = video.pages.size() == 1;
    const bool chosen = ok && p >= 1 && p <= video.pages.size();
    qint64 duration = video.duration;
    if (onePart || !chosen) {
        m_name.setValue(video.title);
        m_song.info.name = video.title;
        m_song.icon = video.pic.toMySrc();
    } else {
        const BiliVideoInfoPagesItem_c &part = video.pages[p - 1];
        m_name.setValue(part.part);
        m_song.info.name = part.part;
        m_song.icon = part.pic.toMySrc();
        duration = part.duration;
    }
    m_artist.setValue(video.own);
    m_song.info.artist = video.own;
    m_song.info.created_time = video.created_time;
    m_song.info.duration = duration;
    if (SongAudioSrcInfo_c *info = currentInfo())
        info->duration = duration;
    refresh();
    MyPopup::showSWinToast(QStringLiteral("该视频包含") + QString::number(video.pages.size()) + QStringLiteral("首歌曲"));
}

QCoro::Task<bool> WvnSongEditor::importBiliDo()
{
    // a newer tap makes this lookup's answer stale
    const Generation::Ticket ticket = m_importGen.next();
    const auto alive = m_alive.watch();
    // alive is tested first, as m_importGen is a member and gone with the editor.
    const auto current = [&] { return alive && m_importGen.isCurrent(ticket); };
    setImporting(true);
    const QString text = m_src.value();
    const int index = m_index;
    // the source the id was looked up for, found again when the answer comes: another
    // source made current, or this one changed or removed meanwhile, takes nothing
    const auto sourceStill = [this, index](const QString &id) {
        return m_index == index && index >= 0 && index < m_song.audio.size() && m_song.audio[index].src == id;
    };
    bool done = false;
    if (const auto bvid = text.isEmpty() ? std::nullopt : BiliIds::getBvidFromStr(text)) {
        // The id found replaces the typed text before the wait, so sourceStill compares ids and
        // not the raw input.
        setSrc(*bvid);
        auto asking = SongEditorPorts::get().videoInfo(*bvid);
        const auto video = co_await asking;
        // A newer lookup has taken over the importing flag and will clear it, so this one leaves
        // it alone.
        if (!current())
            co_return false;
        if (!sourceStill(*bvid)) {
            setImporting(false);
            co_return false;
        }
        if (video) {
            fillFromVideo(*video);
            done = true;
        }
    } else if (const auto auid = text.isEmpty() ? std::nullopt : BiliIds::filterAuid(text)) {
        setSrc(*auid);
        auto asking = SongEditorPorts::get().audioInfo(*auid);
        const auto audio = co_await asking;
        if (!current())
            co_return false;
        if (!sourceStill(*auid)) {
            setImporting(false);
            co_return false;
        }
        if (audio) {
            m_name.setValue(audio->title);
            m_artist.setValue(audio->uname);
            m_song.info.name = audio->title;
            m_song.info.artist = audio->uname;
            m_song.icon = audio->cover.toMySrc();
            m_song.info.created_time = audio->passtime;
            m_song.info.duration = audio->duration;
            if (SongAudioSrcInfo_c *info = currentInfo())
                info->duration = audio->duration;
            refresh();
            done = true;
        }
    }
    if (!done)
        MyPopup::showSWinToast(WvnViewStr_e::tip_addSongs_bvErr());
    setImporting(false);
    co_return done;
}

void WvnSongEditor::pick()
{
    detach(dropSongEditorResult(pickDo()), "SongEditor.pick");
}

// Only the first song is used. A pick equal to transient, the start song pickDo made, changes
// nothing, even with the information switch on.
void WvnSongEditor::applySongPick(MySrcType_e, const SongEntity_c &transient, const SongPickResult &result)
{
    if (result.songs.isEmpty())
        return;
    const SongEntity_c &picked = result.songs.first();
    const auto source = picked.tryGetAudioSrc(0);
    // the start choice confirmed as it was: nothing to take over
    if (picked == transient)
        return;
    setSrc(source ? source->src : QString());
    // setSrc changed the text alone; here the whole source is rebuilt with the picked info, kind
    // included. The recorded opening kind then belongs to a source that is gone, so it is dropped.
    if (source && m_index >= 0 && m_index < m_song.audio.size()) {
        m_song.audio[m_index] = SongAudioSrc_c(m_src.value(), *source->info);
        if (m_index == m_opened.at)
            m_opened.at = -1;
    }
    if (result.loadInfo) {
        m_song.icon = picked.icon;
        m_song.info = picked.info;
        m_name.setValue(picked.name);
        m_artist.setValue(picked.artist);
    }
    refresh();
}

// Replaces the current source's text and leaves its kind and extra values; an entry without a song
// clears the text. The name is taken over just when its box is empty.
void WvnSongEditor::applyWebdavPick(const QList<MyDirEntity_c> &entries)
{
    if (entries.isEmpty())
        return;
    const MyDirEntity_c &entry = entries.first();
    const auto source = entry.song ? entry.song->tryGetAudioSrc(0) : std::nullopt;
    setSrc(source ? source->src : QString());
    if (m_name.value().isEmpty())
        m_name.setValue(entry.song ? entry.song->name : QString());
    refresh();
}

QCoro::Task<bool> WvnSongEditor::pickDo()
{
    const auto alive = m_alive.watch();
    const SongEditorPorts &ports = SongEditorPorts::get();
    const MySrcType_e kind = currentKind();
    const qint64 sid = m_song.sid;
    const int index = m_index;
    // Compares with the state noted before the sheet opened: if another source, kind or song is
    // current when the answer comes, the answer is dropped. alive must stay the first test, as the
    // rest read members.
    const auto stillHere = [&] { return alive && m_song.sid == sid && m_index == index && currentKind() == kind; };
    if (kind == MySrcType_e::Webdav && ports.pickWebdav) {
        auto picking = ports.pickWebdav();
        const auto entries = co_await picking;
        if (!entries || !stillHere())
            co_return false;
        applyWebdavPick(*entries);
        co_return true;
    }
    const SongPicker picker = kind == MySrcType_e::Local ? ports.pickLocal
                            : kind == MySrcType_e::MyId  ? ports.pickMusicCloud
                                                          : SongPicker();
    if (!picker)
        co_return false;
    // Wraps the current text as a song, so that the picker can mark it as its start and
    // applySongPick can tell when it was confirmed unchanged.
    SongEntity_c transient(-1, QString(), QString());
    transient.audio = {SongAudioSrc_c(m_src.value(), SongAudioSrcInfo_c(kind))};
    SongPickOptions options;
    options.loadInfo = true;
    // an empty start text chooses nothing
    if (!m_src.value().isEmpty())
        options.startSongs = {transient};
    auto picking = picker(options);
    const auto result = co_await picking;
    if (!result || !stillHere())
        co_return false;
    applySongPick(kind, transient, *result);
    co_return true;
}

void WvnSongEditor::pickPart()
{
    detach(dropSongEditorResult(pickPartDo()), "SongEditor.pickPart");
}

QCoro::Task<bool> WvnSongEditor::pickPartDo()
{
    const auto bvid = BiliIds::getBvidFromStr(m_src.value());
    if (!bvid) {
        MyPopup::showSWinToast(QStringLiteral("请输入正确的AV号或BV号"));
        co_return false;
    }
    const SongEditorPorts &ports = SongEditorPorts::get();
    if (!ports.pickPart)
        co_return false;
    setSrc(*bvid);
    bool ok = false;
    const qint64 p = m_pindex.value().toLongLong(&ok);
    const auto alive = m_alive.watch();
    const int index = m_index;
    auto picking = ports.pickPart(*bvid, ok ? std::optional<qint64>(p) : std::nullopt);
    const auto picked = co_await picking;
    // the source may have been changed while the sheet was open
    if (!picked || !alive || m_index != index || m_src.value() != *bvid)
        co_return false;
    setPindex(QString::number(picked->part.page));
    if (picked->loadInfo) {
        m_song.icon = picked->part.pic.toMySrc();
        m_name.setValue(picked->part.part);
        m_artist.setValue(picked->owner);
    }
    refresh();
    co_return true;
}

void WvnSongEditor::showSrcList()
{
    detach(showSrcListDo(), "SongEditor.showSrcList");
}

QCoro::Task<> WvnSongEditor::showSrcListDo()
{
    const auto alive = m_alive.watch();
    auto showing = SongSrcSheet::show(m_song.audio, m_index);
    const auto answer = co_await showing;
    if (!alive)
        co_return;
    takeSrcList(answer.sources, answer.current, answer.origins);
}

void WvnSongEditor::takeSrcList(QList<SongAudioSrc_c> sources, int current, QList<int> origins)
{
    if (sources.isEmpty())
        return;
    // origins[i] is the old place of the source now at i. With at on 0, {2, 0} gives 1 and {2, 1}
    // gives -1, the source having been removed. Without origins, at stays as it is.
    if (m_opened.at >= 0 && origins.size() == sources.size())
        m_opened.at = int(origins.indexOf(m_opened.at));
    m_song.audio = std::move(sources);
    // Index 5 in a list of 3 becomes 2. std::clamp needs an upper bound not below the lower one,
    // which the return for an empty list ensures.
    m_index = std::clamp(current, 0, int(m_song.audio.size()) - 1);
    const SongAudioSrc_c &now = m_song.audio[m_index];
    m_src.setValue(now.src);
    m_pindex.setValue(now.info->firstAddInfo().value_or(QStringLiteral("1")));
    refresh();
}

void WvnSongEditor::pickIcon()
{
    detach(dropSongEditorResult(pickIconDo()), "SongEditor.pickIcon");
}

// The icon belongs to the song, not to a source, so alive is the only state checked after the
// wait; a closed picker leaves the old icon.
QCoro::Task<bool> WvnSongEditor::pickIconDo()
{
    const auto alive = m_alive.watch();
    MyImagePicker_c::Args args;
    auto picking = MyImagePicker_c::localImagePicker(args);
    const auto picked = co_await picking;
    if (!picked || !alive)
        co_return false;
    m_song.icon = picked->toMySrc();
    refresh();
    co_return true;
}
