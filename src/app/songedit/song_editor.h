#pragma once

#include "app/shell/home_pages.h"
#include "entity/dir_entity.h"
#include "entity/song_entity.h"
#include "plugin/bili/bili_entities.h"
#include "quillon/componets/global/input.h"
#include "quillon/manager/route.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>

class BiliPlugin_c;

// What a song picker is asked: several songs or one, whether it offers the switch that
// takes the chosen song's information over, its start, and the songs chosen at first.
struct SongPickOptions {
    bool multiple = false;
    bool enableCheckLoadInfo = true;
    bool loadInfo = false;
    QList<SongEntity_c> startSongs;
};
// A picker's answer: the chosen songs in the order chosen (none when closed or nothing
// was chosen) and the state of its information switch when confirmed.
struct SongPickResult {
    QList<SongEntity_c> songs;
    bool loadInfo = false;
};
using SongPicker = std::function<QCoro::Task<std::optional<SongPickResult>>(SongPickOptions)>;

// The pickers and lookups the editor opens; each is installed by the part that owns it
// (the video site's lookups with its client), and a " 选择 " whose picker is missing is
// not offered.
struct SongEditorPorts {
    SongPicker pickLocal;
    SongPicker pickMusicCloud;
    // chosen WebDAV entries (a connection, then its song files)
    std::function<QCoro::Task<std::optional<QList<MyDirEntity_c>>>()> pickWebdav;
    // the video site's lookups; none: nothing is found
    std::function<QCoro::Task<std::optional<BiliVideoInfoEntity_c>>(QString bvid)> videoInfo;
    std::function<QCoro::Task<std::optional<BiliAudioInfoEntity_c>>(QString auid)> audioInfo;
    // the part picker ("选择bili歌曲"): the part taken, or none
    struct PartPick {
        BiliVideoInfoPagesItem_c part;
        QString owner;
        bool loadInfo = true;
    };
    std::function<QCoro::Task<std::optional<PartPick>>(QString bvid, std::optional<qint64> page)> pickPart;
    static SongEditorPorts &get();
    // Sets the video site's lookups to the client's; none: nothing is found.
    void setVideoSite(BiliPlugin_c *client);
};

// The song forms: a new song ("/playlist/addsong") and a copy of one to edit
// ("/playlist/editsong"). The page edits its own deep copy and leaves with it as the
// route's result; it writes nothing to any store. The source block (kind, fields,
// pickers, the video-site import) and the source list work on the same copy.
class WvnSongEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(MyTextBox *nameBox READ nameBox CONSTANT)
    Q_PROPERTY(MyTextBox *artistBox READ artistBox CONSTANT)
    Q_PROPERTY(MyTextBox *srcBox READ srcBox CONSTANT)
    Q_PROPERTY(MyTextBox *pindexBox READ pindexBox CONSTANT)
    Q_PROPERTY(QString icon READ icon NOTIFY songChanged)
    Q_PROPERTY(QString sidText READ sidText NOTIFY songChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY songChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY songChanged)
    Q_PROPERTY(QStringList kindLabels READ kindLabels NOTIFY changed)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY songChanged)
    Q_PROPERTY(QString kindExplain READ kindExplain NOTIFY songChanged)
    Q_PROPERTY(QString fields READ fields NOTIFY songChanged)
    Q_PROPERTY(QString srcShown READ srcShown NOTIFY songChanged)
    Q_PROPERTY(QString srcFileName READ srcFileName NOTIFY songChanged)
    Q_PROPERTY(bool canPick READ canPick NOTIFY songChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
public:
    // Made while its page is pushed on `navigator`: saving closes that page.
    explicit WvnSongEditor(MyRoute_c *navigator, QObject *parent = nullptr);

    bool editing() const { return m_editing; }
    void setEditing(bool on);
    // Edit page: the song to edit (deep-copied). The plug-ins must be set before.
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue(m_song); }
    // The plug-ins the kind select and the opening rules follow (read at start).
    void setPlugins(const WvnPluginSwitches &plugins);
    Q_INVOKABLE void start();
    QCoro::Task<> startDo();

    const SongEntity_c &song() const { return m_song; }
    // The song as saving hands it back: an opened source shown as 自定义 only because
    // its plug-in is off keeps its own kind.
    SongEntity_c saved() const;
    QString title() const;
    QString buttonText() const;
    MyTextBox *nameBox() { return &m_name; }
    MyTextBox *artistBox() { return &m_artist; }
    MyTextBox *srcBox() { return &m_src; }
    MyTextBox *pindexBox() { return &m_pindex; }
    QString icon() const { return m_song.icon.toString(); }
    QString sidText() const { return QString::number(m_song.sid); }
    int currentIndex() const { return m_index; }
    QString counterText() const;
    QStringList kindLabels() const;
    int kindIndex() const;
    MySrcType_e currentKind() const { return m_song.getAudioSrcType(m_index); }
    QString kindExplain() const;
    QString fields() const;
    QString srcShown() const;
    QString srcFileName() const;
    bool canPick() const;
    bool importing() const { return m_importing; }

    // The source's text from the block's inputs and pickers (set_song_src).
    Q_INVOKABLE void setSrc(const QString &text);
    // The part number's text; written into the current source's first extra value.
    Q_INVOKABLE void setPindex(const QString &text);
    // The kind select: the n-th offered kind.
    Q_INVOKABLE void selectKind(int n);
    void setKind(MySrcType_e kind);

    // Checks the two texts, stamps the time and leaves with the song; false (with the toast) when refused.
    Q_INVOKABLE bool save();
    static std::optional<QString> checkTexts(const QString &name, const QString &artist);

    // "导入": the video site's information for the id in the source's text. Only the
    // newest of overlapping lookups fills the form.
    Q_INVOKABLE void importBili();
    QCoro::Task<bool> importBiliDo();
    // " 选择 " of the current kind (local, music cloud or WebDAV picker) and of the part row.
    Q_INVOKABLE void pick();
    QCoro::Task<bool> pickDo();
    Q_INVOKABLE void pickPart();
    QCoro::Task<bool> pickPartDo();
    // The source list sheet.
    Q_INVOKABLE void showSrcList();
    QCoro::Task<> showSrcListDo();
    // After the source list closed: the list, the current index and where each source
    // stood before (none: the same order) it gives back.
    void takeSrcList(QList<SongAudioSrc_c> sources, int current, QList<int> origins = {});
    Q_INVOKABLE void pickIcon();
    QCoro::Task<bool> pickIconDo();

    // Applies a local or music-cloud picker's answer to the current source (kind given).
    void applySongPick(MySrcType_e kind, const SongEntity_c &transient, const SongPickResult &result);
    // Applies a WebDAV pick.
    void applyWebdavPick(const QList<MyDirEntity_c> &entries);

signals:
    void changed();
    void songChanged();
    void importingChanged();

private:
    void resetNew(bool withSource);
    void loadBoxes();
    void refresh() { emit songChanged(); }
    void setImporting(bool on);
    SongAudioSrcInfo_c *currentInfo();
    void fillFromVideo(const BiliVideoInfoEntity_c &video);
    // Shows the opened first source as its plug-ins allow, once they are known.
    void applyOpenedKind();

    bool m_editing = false;
    bool m_taken = false;
    WvnPluginSwitches m_plugins;
    bool m_pluginsKnown = false;
    // The edit page's first source as it came in: shown as 自定义 while its plug-in is
    // off, it is saved with its own kind unless the user picks another one. `at` follows
    // it through the source list; -1 once its kind was chosen or it was removed.
    struct OpenedKind {
        int at = -1;
        MySrcType_e kind = MySrcType_e::Undefined;
        bool shownAsCustom = false;
    };
    OpenedKind m_opened;
    SongEntity_c m_song;
    int m_index = 0;
    MyTextBox m_name;
    MyTextBox m_artist;
    MyTextBox m_src;
    MyTextBox m_pindex;
    Generation m_importGen;
    bool m_importing = false;
    bool m_started = false;
    MyRoutePlace m_place; // the page this state closes
    AliveToken m_alive;
};
