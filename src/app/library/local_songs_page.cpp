/*
 * Backs the local songs page: it owns the songs view, builds it once over either the given library
 * or a made-up demo one, and hands out scan sheets that work on the same library. Nothing is shown
 * until init has run; before that the page has no view, and a scan sheet request gets null.
 * Closing stops the view but keeps it, while destruction also frees it. Folder paths can also be
 * typed by hand, through a text page whose result goes to the sheet that asked.
 */
#include "app/library/local_songs_page.h"

#include "app/shell/file_dialogs.h"
#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "platform/file_shell.h"
#include "quillon/manager/popup.h"
#include "store/library/local_library.h"
#include "store/playlists/playlist_store.h"

#include <QPointer>

namespace {

class DesktopFileShell final : public IFileShell {
public:
    QCoro::Task<std::optional<QString>> pickFolder(QString title, QString startIn) override
    {
        return WvnFileDialogs::pickFolder(std::move(title), std::move(startIn));
    }
    bool revealFile(const QString &path) override { return revealFileInFolder(path); }
};
} // namespace

// One shared instance, built on the first call and kept until the program exits; callers must not
// delete it.
IFileShell &desktopFileShell()
{
    static DesktopFileShell shell;
    return shell;
}

WvnLocalSongsPage::WvnLocalSongsPage(LocalLibrary *library, PlaylistStore *queue, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_queue(queue)
{
    connect(&LocalSongsTip::get(), &LocalSongsTip::textChanged, this, &WvnLocalSongsPage::tipChanged);
}

WvnLocalSongsPage::~WvnLocalSongsPage()
{
    if (m_view)
        m_view->close();
    m_view.reset(); // before the library it shows
}

// The lists repeat by remainder: i = 4 gives id 5, the fifth artist and album, and folders[1], so
// its path ends in /Live/5.mp3. Zero or less gives an empty list.
QList<SongEntity_c> WvnLocalSongsPage::demoSongs(int n)
{
    static const QStringList artists{QStringLiteral("周杰伦"), QStringLiteral("陈奕迅"), QStringLiteral("王菲"),
                                     QStringLiteral("Adele"), QStringLiteral("林俊杰")};
    static const QStringList albums{QStringLiteral("叶惠美"), QStringLiteral("U87"), QStringLiteral("寓言"),
                                    QStringLiteral("25"), QStringLiteral("江南")};
    static const QStringList folders{QStringLiteral("/home/user/音乐/华语"), QStringLiteral("/home/user/音乐/Live"),
                                     QStringLiteral("/media/music/收藏")};
    QList<SongEntity_c> out;
    for (int i = 0; i < n; ++i) {
        SongInfoEntity_c info;
        info.name = QStringLiteral("歌曲 %1").arg(i + 1);
        info.artist = artists[i % artists.size()];
        info.album = albums[i % albums.size()];
        SongEntity_c s(i + 1, info.name, info.artist, info);
        const QString path = folders[i % folders.size()] + QStringLiteral("/%1.mp3").arg(i + 1);
        auto src = SongAudioSrc_c(path, SongAudioSrcInfo_c(MySrcType_e::Local));
        if (i % 4 == 0)
            src.info->hash_md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        s.audio = {src};
        out << s;
    }
    return out;
}

void WvnLocalSongsPage::init(int demoSongs, int tab)
{
    // A second call changes nothing, even with other arguments, and emits no signal.
    if (m_view)
        return;
    LocalLibrary *library = m_library.data();
    if (demoSongs > 0) {
        m_demo = std::make_unique<LocalLibrary>();
        m_demo->localSongsList.song = WvnLocalSongsPage::demoSongs(demoSongs);
        m_demo->localSongsList.songAvailable = true;
        // No scan fills the demo's category indexes, so they are filed here. The folder is the
        // path up to its last slash: /media/music/收藏/3.mp3 goes under /media/music/收藏.
        QList<std::pair<SongEntity_c, QString>> byFolder, byArtist, byAlbum;
        for (const SongEntity_c &s : std::as_const(m_demo->localSongsList.song)) {
            const QString path = s.audio.first().src;
            byFolder.append({s, path.left(path.lastIndexOf(u'/'))});
            byArtist.append({s, s.artist});
            byAlbum.append({s, s.info.album.value_or(QString())});
        }
        m_demo->folderCategory.fileSongs(byFolder);
        m_demo->artistCategory.fileSongs(byArtist);
        m_demo->albumCategory.fileSongs(byAlbum);
        library = m_demo.get();
    }
    m_view = std::make_unique<WvnLocalSongs>(library, m_queue.data());
    if (demoSongs > 0) {
        // The demo skips start(), so neither the first load nor the restore of the stored tab
        // runs. A tab of 0 or less keeps the view's initial one.
        if (tab > 0)
            m_view->clickTo(tab);
    } else {
        m_view->start();
    }
    emit viewChanged();
}

WvnLocalScanSheet *WvnLocalSongsPage::newScanSheet()
{
    if (!m_view)
        return nullptr;
    return new WvnLocalScanSheet(m_view->library(), m_view.get(), this);
}

void WvnLocalSongsPage::close()
{
    if (m_view)
        m_view->close();
}

void WvnLocalSongsPage::typePath(WvnLocalScanSheet *sheet, bool ignore)
{
    QPointer<WvnLocalScanSheet> target = sheet;
    // Both values go in as parameters because a coroutine copies those into its frame; captures
    // would die with the temporary lambda at its first suspension.
    detach(
        [](QPointer<WvnLocalScanSheet> target, bool ignore) -> QCoro::Task<> {
            TextInputPageOptions o;
            o.title = QStringLiteral("添加路径");
            o.tip = ignore ? QStringLiteral("请输入文件夹路径") : QStringLiteral("请输入歌曲文件夹路径");
            // Shared by the confirm handler and the coroutine; still empty after the page closes
            // means nothing was confirmed.
            auto accepted = std::make_shared<QString>();
            o.onConfirm = [target, accepted](TextInputPageArg_c *arg) {
                const QString text = arg->bindStr() ? arg->bindStr()->value() : QString();
                // A sheet destroyed meanwhile counts as an error too, so the page stays open with
                // a toast.
                const QString error = target ? target->checkManualPath(text) : QStringLiteral("该文件夹不存在");
                if (!error.isEmpty()) {
                    MyPopup::showSWinToast(error);
                    return;
                }
                *accepted = text.trimmed();
                WvnRoute_c::back();
            };
            // The route gets only a raw pointer, so the coroutine keeps the argument alive until
            // the page has closed.
            auto arg = std::make_unique<TextInputPageArg_c>(o);
            auto opening = WvnRoute_c::toNamed(QStringLiteral("/global/textInput"),
                                               QVariant::fromValue<QObject *>(arg.get()));
            co_await opening;
            // Checked again, since the sheet may have gone while the page was closing.
            if (target && !accepted->isEmpty())
                target->addPath(*accepted, ignore);
        }(target, ignore),
        "LocalSongsPage.typePath");
}
