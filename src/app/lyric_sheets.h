#pragma once

#include "app/lyric_views.h"
#include "store/lyric_picker.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// What the lyric picker needs of the lyric store: the service search, the user's own
// cloud lyrics, the sign-in state and loading a chosen lyric's text.
class ILyricPickerPort {
public:
    virtual ~ILyricPickerPort() = default;
    // None when the search failed (the store has shown why).
    virtual QCoro::Task<std::optional<QList<LyricEntity_c>>> searchLyrics(QString text) = 0;
    virtual QCoro::Task<QList<LyricEntity_c>> createdLyrics() = 0;
    virtual bool isSignedIn() const = 0;
    virtual QCoro::Task<std::optional<LyricSrcEntity_c>> loadLyricSrc(LyricEntity_c lyric) = 0;
    // Tells the service the song uses a cloud lyric, without waiting for its answer.
    virtual void reportUse(const LyricEntity_c &lyric, const SongLyricSrc_c &binding) = 0;
};

// The per-song offset sheet's C++ side: the binding copy being edited, the preview's
// lines following the player with that offset (it is the preview list's source), and
// the result, which is the binding only after "确定".
class WvnLyricOffsetSheet final : public WvnLyricSource {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString caption READ caption NOTIFY offsetChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(QString valueText READ valueText NOTIFY offsetChanged)
    Q_PROPERTY(bool hasLines READ hasLines CONSTANT)
    Q_PROPERTY(int slrcIndex READ slrcIndex NOTIFY showIndexChanged)
public:
    WvnLyricOffsetSheet(LyricSrcEntity_c lyric, SongLyricSrc_c binding, bool hasTranslate,
        WvnAudioPlayer_c *player, QObject *parent = nullptr);
    ~WvnLyricOffsetSheet() override;

    QString caption() const { return m_editor.caption(); }
    double offset() const { return m_editor.offset(); }
    QString valueText() const { return m_editor.valueText(); }
    bool hasLines() const { return !m_editor.lyric().lrc.isEmpty(); }
    int slrcIndex() const { return m_editor.slrcIndex(); }
    const LyricOffsetEditor &editor() const { return m_editor; }

    Q_INVOKABLE void stepOffset(double delta);
    Q_INVOKABLE void clearOffset();
    // "确定": the sheet's result becomes the edited binding.
    Q_INVOKABLE void confirm();
    // Leaving by any road: following stops, the controller goes; the result, if any.
    std::optional<SongLyricSrc_c> close();

    // The player's position in seconds.
    void set_slrcIndex_byTime(double seconds);

    // WvnLyricSource: the preview
    const LyricSrcEntity_c *lyric() const override { return &m_editor.lyric(); }
    int showIndex() const override { return m_slrcShowIndex; }
    double lyricOffset() const override { return m_editor.offset(); } // the song's own only
    LyricScrollController *controller() const override { return m_controller.get(); }
    double speed() const override;
    void seek(qint64 ms) override;
    void toCurrentLine() override;

signals:
    void offsetChanged();
    void closed();

private:
    void set_slrcShowIndex(int i);

    LyricOffsetEditor m_editor;
    int m_shift;
    int m_slrcShowIndex;
    QPointer<WvnAudioPlayer_c> m_player;
    QMetaObject::Connection m_positionWorker;
    std::unique_ptr<LyricScrollController> m_controller;
    bool m_closed = false;
};

// The lyric picker's C++ side over LyricPickerState; the caller's onDone gets the
// chosen record and the binding on "确定".
class WvnLyricPicker final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int showType READ showType WRITE setShowType NOTIFY changed)
    Q_PROPERTY(QString searchStr READ searchStr WRITE setSearchStr NOTIFY changed)
    Q_PROPERTY(QString panelText READ panelText NOTIFY changed)
    Q_PROPERTY(int panelButton READ panelButton NOTIFY changed) // 0 none, 1 启用歌词, 2 禁用歌词
    Q_PROPERTY(bool hasMenuRow READ hasMenuRow NOTIFY changed)
    Q_PROPERTY(QString offsetButtonText READ offsetButtonText NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
public:
    using OnDone = std::function<QCoro::Task<>(LyricEntity_c, SongLyricSrc_c)>;
    using OpenOffset = std::function<QCoro::Task<std::optional<SongLyricSrc_c>>(
        LyricSrcEntity_c, SongLyricSrc_c, bool hasTranslate)>;

    WvnLyricPicker(const SongLyricSrc_c &binding, const QString &searchText, ILyricPickerPort *port, OnDone onDone,
        QObject *parent = nullptr);

    LyricPickerState &state() { return m_state; }
    OpenOffset openOffset; // the offset sheet; none leaves the binding as it was

    int showType() const { return int(m_state.selectShowType); }
    void setShowType(int t);
    QString searchStr() const { return m_state.searchStr; }
    void setSearchStr(const QString &s);
    QString panelText() const { return m_state.panelText(); }
    int panelButton() const { return int(m_state.panelButton()); }
    bool hasMenuRow() const { return m_state.hasMenuRow(); }
    QString offsetButtonText() const { return m_state.offsetButtonText(); }
    QVariantList items() const;
    QString emptyText() const;
    bool searching() const { return m_searching; }

    void setSearchResult(std::optional<QList<LyricEntity_c>> r);

    Q_INVOKABLE void tapItem(int index);   // a row of the shown list
    Q_INVOKABLE void disableLyric();       // "禁用歌词" and the menu's Disable
    Q_INVOKABLE void enableLyric();        // "启用歌词"
    Q_INVOKABLE void removeChoice();       // the menu's Remove
    Q_INVOKABLE void loadSearch();
    Q_INVOKABLE void openOffsetSheet();
    Q_INVOKABLE void confirm();

    QCoro::Task<> load_search();
    QCoro::Task<> openOffsetSheetTask();

signals:
    void changed();

private:
    const QList<LyricEntity_c> &shownList() const;

    LyricPickerState m_state;
    ILyricPickerPort *m_port;
    OnDone m_onDone;
    std::optional<QList<LyricEntity_c>> m_searchResult;
    QList<LyricEntity_c> m_mine;
    bool m_searching = false;
    Generation m_searchGeneration;
    AliveToken m_alive;
};
