#pragma once

#include "entity/barrage_msg.h"
#include "overlay/barrage_scheduling.h"
#include "quillon/store/store.h"
#include "quillon/util/clock.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;
class ThemeStore;

// One lyric line of the overlay.
struct MyBarrageItem {
    qint64 id = -1;   // the lyric line's id, compared with the select id
    qint64 tag = 0;   // unique within the process
    QString content;
    double percent = 0; // preferred height in the band, 0 top to 100 bottom
    double textWidth = 0;
    double textHeight = 0;
    qint64 bornMs = 0;  // when it was made, on the clock
    int lane = -1;      // -1: not drawn (an empty text, or no lanes)
    Clock::TimerId timer = 0; // the barrage kind's removal after 11 s
};

class BarrageStore;

// The barrage lines for the view, oldest first; a line's place and motion are fixed
// when it is made, so only inserts, removals and the highlight reach the view.
class BarrageLineModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ContentRole = Qt::UserRole + 1, TagRole, LaneYRole, TextWidthRole, BornRole, SelectedRole, DrawnRole };
    explicit BarrageLineModel(BarrageStore *store);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class BarrageStore;
    BarrageStore *m_store;
};

// The store of the desktop lyric's process: the connection to the main process, the
// commands it sends, and the lines the views draw.
class BarrageStore : public MyStore {
    Q_OBJECT
    Q_PROPERTY(int kind READ kindCode NOTIFY lookChanged)
    Q_PROPERTY(QVariantMap look READ look NOTIFY lookChanged)
    Q_PROPERTY(bool showRangeMask READ showRangeMask NOTIFY lookChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY linesChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY linesChanged)
    Q_PROPERTY(QVariantList desktopRows READ desktopRows NOTIFY linesChanged)
    Q_PROPERTY(QString statuBarText READ statuBarText NOTIFY linesChanged)
    Q_PROPERTY(QString statuBarTranslate READ statuBarTranslate NOTIFY linesChanged)
    Q_PROPERTY(int statuBarTag READ statuBarTag NOTIFY linesChanged)
    Q_PROPERTY(bool hasStatuBarLine READ hasStatuBarLine NOTIFY linesChanged)
    Q_PROPERTY(QAbstractListModel *barrageLines READ barrageLines CONSTANT)
public:
    static constexpr qint64 lineLifeMs = WvnBarrageScheduling_c::lineLifeMs;
    static constexpr qint64 lineCrossMs = WvnBarrageScheduling_c::lineCrossMs;

    // What the store reaches outside itself.
    struct Ports {
        IOverlayWindow *window = nullptr;
        const IDisplayGeometry *display = nullptr;
        const IOverlayTextMeasurer *measurer = nullptr;
        // ends the process with the code
        std::function<void(int)> exitProcess;
    };

    BarrageStore(ThemeStore *theme, Ports ports, QObject *parent = nullptr);
    ~BarrageStore() override;
    static BarrageStore *to();

    ThemeStore *theme() const { return m_theme; }
    WvnBarrageScheduling_c &scheduling() { return m_scheduling; }

    // --- the connection
    // Connects to the main process on the port and proves itself with the secret; the
    // process ends when the connection ends. False (with a log line) when it cannot.
    QCoro::Task<bool> connectTo(quint16 port, QByteArray secret);
    void onClose();
    // A chunk of the stream: each whole frame is run in order. An unreadable frame is
    // skipped alone; a frame over the size cap ends the connection.
    void receiveData(const QByteArray &chunk);
    // Parses one message and runs it; none when the text is not a message.
    std::optional<BarrageMsg_c> receiveMsg(const QString &text);

    // --- the lines
    qint64 getAdditionTag() { return ++m_tagCounter; }
    void addLyricItem(MyBarrageItem item, bool isTranslate);
    void removeFirstBarrageItem();
    void removeBarrageByTag(qint64 tag);
    void clearLyricList();
    void updateSelectId(std::optional<qint64> id);
    // Sizes and places the window for the current kind.
    void reSetWindowSizeAndPosition();
    // The main process's start data (command 5) came: the kind and styles are known.
    bool hasStartData() const { return m_hasStartData; }
    // The view laid the desktop block out this high: the window follows.
    Q_INVOKABLE void setDesktopBlockHeight(double height);
    // Lanes measured again; with doUpdate the views rebuild.
    void rebuildLanes(bool doUpdate);

    const std::deque<MyBarrageItem> &barrageList() const { return m_barrage; }
    // Barrage lines drawn in the band at that time: entered and not yet out past the left edge.
    int linesOnScreen(qint64 nowMs) const;
    const std::deque<MyBarrageItem> &desktopList() const { return m_desktop; }
    const std::deque<MyBarrageItem> &gradientList() const { return m_gradient; }
    const std::optional<MyBarrageItem> &statuBarItem() const { return m_statuBar; }
    const std::optional<MyBarrageItem> &statuBarTranslateItem() const { return m_statuBarTranslate; }
    qint64 selectId() const { return m_selectId; }
    const std::optional<QString> &appendInfo() const { return m_appendInfo; }

    // The desktop block's rows top to bottom: blank rows, the lines oldest to newest,
    // then the append row. Each {text, role: "blank"|"line"|"append", selected}.
    QVariantList desktopRows() const;

    int kindCode() const;
    QVariantMap look() const { return m_look; }
    bool showRangeMask() const { return m_showRangeMask; }
    bool isPlaying() const { return m_isPlaying; }
    bool isVisible() const { return m_isVisible; }
    QString statuBarText() const { return m_statuBar ? m_statuBar->content : QString(); }
    QString statuBarTranslate() const { return m_statuBarTranslate ? m_statuBarTranslate->content : QString(); }
    int statuBarTag() const { return m_statuBar ? int(m_statuBar->tag) : 0; }
    bool hasStatuBarLine() const { return m_statuBar.has_value(); }
    QAbstractListModel *barrageLines() { return &m_lines; }
    // Milliseconds on the store's clock, for the views' motion.
    Q_INVOKABLE double nowMs() const { return double(Clock::get().nowMs()); }
    // The screen mask's layer as drawn now: the colour with the opacity in its alpha;
    // invalid while the mask is off or no readable settings came.
    QColor screenMask() const { return m_screenMask; }

signals:
    void lookChanged();
    void linesChanged();
    void startDataApplied();

private:
    friend class BarrageLineModel;
    void runCommand(const BarrageMsg_c &m);
    MyBarrageItem newLine(qint64 id, const QString &text, std::optional<double> percent);
    void placeInLane(MyBarrageItem &item);
    void cancelTimer(MyBarrageItem &item);
    void lyricListChanged();
    void refreshLook();
    void endProcess(int code);
    void setScreenMask(const Json &config);

    ThemeStore *m_theme;
    Ports m_ports;
    WvnBarrageScheduling_c m_scheduling;
    BarrageLineModel m_lines;
    std::deque<MyBarrageItem> m_barrage;
    std::deque<MyBarrageItem> m_desktop;
    std::deque<MyBarrageItem> m_gradient;
    std::optional<MyBarrageItem> m_statuBar;
    std::optional<MyBarrageItem> m_statuBarTranslate;
    qint64 m_tagCounter = 0;
    qint64 m_selectId = -1;
    std::optional<QString> m_appendInfo;
    bool m_showRangeMask = false;
    bool m_hasStartData = false;
    bool m_isPlaying = true;
    bool m_isVisible = true;
    QVariantMap m_look;
    QColor m_screenMask;
    QPointer<QTcpSocket> m_socket;
    BarrageFrameReader m_reader;
    AliveToken m_alive;
};
