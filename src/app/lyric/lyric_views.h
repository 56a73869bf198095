#pragma once

#include "cantrel/lyric_style.h"
#include "entity/lyric_entity.h"
#include "store/lyric/lyric_scroll_controller.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

class LyricLineTracker;
class QQmlEngine;
class QJSEngine;
class WvnAudioPlayer_c;

// What a lyric list shows and acts on: the lyric, its shown line, the offset a tap
// seeks with, and the player. The lyric store gives the lyric list one over its
// tracker (WvnTrackerLyricSource); the offset sheet has its own.
class WvnLyricSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
public:
    using QObject::QObject;
    // None when there is no lyric.
    virtual const LyricSrcEntity_c *lyric() const = 0;
    virtual int showIndex() const = 0;
    // Seconds; what a tap takes off a line's time.
    virtual double lyricOffset() const = 0;
    virtual LyricScrollController *controller() const = 0;
    virtual double speed() const = 0;
    virtual void seek(qint64 ms) = 0;
    // Brings the list back to the playing line.
    Q_INVOKABLE virtual void toCurrentLine() = 0;

signals:
    void showIndexChanged();
    void lyricChanged();
};

// The lyric store's source: its tracker's lyric and lines, its controller, the player.
class WvnTrackerLyricSource final : public WvnLyricSource {
    Q_OBJECT
public:
    WvnTrackerLyricSource(LyricLineTracker *tracker, WvnAudioPlayer_c *player, QObject *parent = nullptr);
    ~WvnTrackerLyricSource() override;

    const LyricSrcEntity_c *lyric() const override;
    int showIndex() const override;
    double lyricOffset() const override;
    LyricScrollController *controller() const override { return m_controller.get(); }
    double speed() const override;
    void seek(qint64 ms) override;
    void toCurrentLine() override;

private:
    QPointer<LyricLineTracker> m_tracker;
    QPointer<WvnAudioPlayer_c> m_player;
    std::unique_ptr<LyricScrollController> m_controller;
};

// The lines of a lyric as rows: text, the gaps that keep a line and its translation
// together, and whether the row is highlighted.
class WvnLyricLines final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ContentRole = Qt::UserRole + 1, GapTopRole, GapBottomRole, HighlightedRole };
    using QAbstractListModel::QAbstractListModel;

    void setLyric(const LyricSrcEntity_c *lyric);
    void setShowIndex(int k);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Line a and the one after it share a time, or the one after it is untimed.
    bool firstOfPair(int a) const;
    bool secondOfPair(int a) const;
    bool highlighted(int a) const;

private:
    double timeOf(int a) const { return m_lines[a].time; }
    void touch(int a);
    QList<LyricSrcItemEntity_c> m_lines;
    int m_show = -1;
};

// The lyric list's C++ side: the rows, the two text styles, and the scroll target
// the controller drives; QML lays out the ListView and forwards its events here.
class WvnLyricListBase : public QObject, public ILyricScrollTarget {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WvnLyricSource *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QAbstractListModel *model READ model CONSTANT)
    Q_PROPERTY(bool hasLyric READ hasLyric NOTIFY sourceChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY sourceChanged)
    Q_PROPERTY(int showIndex READ showIndex NOTIFY showIndexChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY stylesChanged)
    // now-playing colours: absent colours fall back to white
    Q_PROPERTY(bool warpStyle READ warpStyle WRITE setWarpStyle NOTIFY stylesChanged)
    // the two text styles' arguments: MyText.mainStyle(selectStyleArgs), MyText.crossStyle(styleArgs)
    Q_PROPERTY(QVariantMap selectStyleArgs READ selectStyleArgs NOTIFY stylesChanged)
    Q_PROPERTY(QVariantMap styleArgs READ styleArgs NOTIFY stylesChanged)
    Q_PROPERTY(double linePadding READ linePadding NOTIFY stylesChanged) // pixels
    Q_PROPERTY(int textAlign READ textAlign NOTIFY stylesChanged)        // Qt alignment
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
public:
    explicit WvnLyricListBase(QObject *parent = nullptr);
    ~WvnLyricListBase() override;

    WvnLyricSource *source() const { return m_source; }
    void setSource(WvnLyricSource *s);
    QAbstractListModel *model() { return &m_lines; }
    bool hasLyric() const { return m_source && m_source->lyric(); }
    int showIndex() const { return m_source ? m_source->showIndex() : -1; }
    int lineCount() const { return m_lines.rowCount(); }
    double scale() const { return m_scale; }
    void setScale(double v);
    bool warpStyle() const { return m_warp; }
    void setWarpStyle(bool v);
    QVariantMap selectStyleArgs() const;
    QVariantMap styleArgs() const;
    double linePadding() const;
    int textAlign() const;
    bool attached() const { return m_attached; }
    void setAttached(bool v);

    // The viewport's height and insets, on every layout.
    Q_INVOKABLE void layout(double height, double left, double top, double right, double bottom);
    // The user scrolled by hand (a drag or a wheel): following pauses.
    Q_INVOKABLE void handScrolled();
    // Animations are on at the user's level Low or above.
    Q_INVOKABLE bool isUseAnimated() const;
    // A tap on line a: follow again and seek into the line.
    Q_INVOKABLE void tapLine(int a);
    // Where the scene draws no mask, each line fades by itself: the opacity of a line
    // whose middle is `middle` pixels below the top of a viewport `viewHeight` high.
    // It matches the mask's ramp, clear at the edges, whole from 15 % in.
    Q_INVOKABLE static double edgeOpacity(double middle, double viewHeight);

    // ILyricScrollTarget: each becomes a signal the ListView animates on.
    bool hasScrollPosition() const override { return m_attached; }
    void animateToItem(int index, qint64 ms, double alignY, QMarginsF insets) override;
    void animateToPosition(double y, qint64 ms) override;
    void animateToEnd(qint64 ms) override;

signals:
    void sourceChanged();
    void showIndexChanged();
    void stylesChanged();
    void attachedChanged();
    void scrollToItem(int index, int ms, double alignY);
    void scrollToPosition(double y, int ms);
    void scrollToEnd(int ms);

private:
    CantrelScrollStyle_c scrollStyle() const;
    void reload();
    void bindController();

    QPointer<WvnLyricSource> m_source;
    QMetaObject::Connection m_showConn, m_lyricConn;
    WvnLyricLines m_lines;
    double m_scale = 1;
    bool m_warp = false;
    bool m_attached = false;
};

// QML's WvnLyricViews: the source of the playing song's lyric list, which the lyric
// store installs; none until then.
class WvnLyricViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(WvnLyricSource *current READ current NOTIFY currentChanged)
public:
    static WvnLyricViews &get();
    static WvnLyricViews *create(QQmlEngine *, QJSEngine *);

    WvnLyricSource *current() const { return m_current; }
    void setCurrent(WvnLyricSource *s);

signals:
    void currentChanged();

private:
    // Private so that QML asks create() for the one instance: an inherited public
    // constructor made QML build a second, empty one.
    WvnLyricViews() = default;
    QPointer<WvnLyricSource> m_current;
};
