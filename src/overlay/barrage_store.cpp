/*
 * Receives commands over a local socket and keeps the lyric lines, the look and the window's place
 * in step with them. Bytes go from receiveData() through the frame reader to receiveMsg(), which
 * parses a message and hands it to runCommand(). Commands change the theme, the line lists or the
 * flags, and the views hear of it through linesChanged, lookChanged or the line model's own
 * signals. Barrage lines live in m_barrage, oldest first, each with a timer that ends it.
 * Callbacks that may outlive the store check a watch from m_alive before they touch it.
 */
#include "overlay/barrage_store.h"

#include "entity/screen_mask_config.h"

#include "quillon/componets/global/text_style.h"
#include "quillon/util/logger.h"
#include "quillon/util/random.h"
#include "store/shell/setting_store.h"
#include "store/shell/theme_store.h"

#include <QColor>
#include <QTcpSocket>

#include <qcoro/qcoroabstractsocket.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Not an owner: the constructor sets it, and the destructor resets it only if it still points to
// that store, so a later store isn't lost when an older one goes.
BarrageStore *g_barrageStore = nullptr;

// Built on first use, so it doesn't depend on the order in which statics are initialised.
const MyLogger &barrageLog()
{
    static const MyLogger log(QStringLiteral("BarrageStore"));
    return log;
}

// The displays' own colours when a style leaves one unset.
const QColor kPlainColor = QColor::fromRgba(0xB2C8D2E6);
const QColor kSelectColor = QColor::fromRgba(0xFF66CCFF);

// Tests whether a colour is set, not its value: a colour set to 0, fully transparent, is kept.
QColor colorOr(const MyArgb &c, const QColor &fallback)
{
    return c ? QColor::fromRgba(*c) : fallback;
}

int qtAlign(MyTextAlign_e a)
{
    // Start and End are taken as left and right whatever the direction of the text.
    switch (a) {
    case MyTextAlign_e::Left:
    case MyTextAlign_e::Start: return Qt::AlignLeft;
    case MyTextAlign_e::Right:
    case MyTextAlign_e::End: return Qt::AlignRight;
    case MyTextAlign_e::Center: return Qt::AlignHCenter;
    case MyTextAlign_e::Justify: return Qt::AlignJustify;
    }
    return Qt::AlignHCenter;
}

// A command's argument of the wrong shape: the command is skipped alone.
[[noreturn]] void badContent(const char *what)
{
    throw std::invalid_argument(what);
}

// Throws for a missing member and also for a number written with a fraction: an id of 7.0 is
// parsed as a floating-point number and refused.
qint64 intMember(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer())
        badContent(key);
    return it->get<qint64>();
}

QString textOf(const Json &v, const char *what)
{
    if (!v.is_string())
        badContent(what);
    return v.get<QString>();
}

} // namespace

// ---------------------------------------------------------------- the lines' model

BarrageLineModel::BarrageLineModel(BarrageStore *store)
    : QAbstractListModel(store)
    , m_store(store)
{
}

int BarrageLineModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_store->m_barrage.size());
}

QVariant BarrageLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_store->m_barrage.size()))
        return {};
    const MyBarrageItem &it = m_store->m_barrage[size_t(index.row())];
    switch (role) {
    case ContentRole: return it.content;
    // A double holds whole numbers exactly up to 2^53, so tags and times in milliseconds stay
    // exact well beyond today's clock.
    case TagRole: return double(it.tag);
    // A line without a lane gets the top place here; DrawnRole is what marks it as not to be
    // drawn.
    case LaneYRole: return std::max(0, it.lane) * m_store->m_scheduling.lineHeight;
    case TextWidthRole: return it.textWidth;
    case BornRole: return double(it.bornMs);
    case SelectedRole: return it.id == m_store->m_selectId;
    case DrawnRole: return it.lane >= 0;
    default: return {};
    }
}

QHash<int, QByteArray> BarrageLineModel::roleNames() const
{
    return {{ContentRole, "content"}, {TagRole, "tag"},       {LaneYRole, "laneY"}, {TextWidthRole, "textWidth"},
            {BornRole, "born"},       {SelectedRole, "selected"}, {DrawnRole, "drawn"}};
}

// ---------------------------------------------------------------- the store

BarrageStore::BarrageStore(ThemeStore *theme, Ports ports, QObject *parent)
    : MyStore(parent)
    , m_theme(theme)
    , m_ports(std::move(ports))
    , m_scheduling(theme, m_ports.window, m_ports.measurer)
    , m_lines(this)
{
    g_barrageStore = this;
    // Set before setReferenceSides(), which calls it, and that comes before init(), which needs
    // the sides. The display is looked up again on each call, so a change of screen is seen at the
    // next one.
    m_scheduling.displaySize = [this]() -> std::optional<QSizeF> {
        if (!m_ports.display)
            return std::nullopt;
        const auto d = SettingStore::currentDisplay(*m_ports.display);
        return d ? std::optional<QSizeF>(QSizeF(d->geometry.size())) : std::nullopt;
    };
    m_scheduling.setReferenceSides();
    m_scheduling.init();
    // a style or kind change rebuilds the views, the desktop block's rows (their number,
    // the caption) at once too, paused or not; a start map ends with new lanes
    connect(m_theme, &MyStore::changed, this, [this] {
        refreshLook();
        emit linesChanged();
    });
    connect(m_theme, &ThemeStore::lyricStylesInitialized, this, [this] { rebuildLanes(true); });
    // Nobody can be connected to this store's signals yet; the call is here to fill m_look for
    // whoever reads it first.
    refreshLook();
}

BarrageStore::~BarrageStore()
{
    // Closed first, so that the socket's signals can't reach a store that is half destroyed.
    onClose();
    for (MyBarrageItem &it : m_barrage)
        cancelTimer(it);
    if (g_barrageStore == this)
        g_barrageStore = nullptr;
}

BarrageStore *BarrageStore::to()
{
    return g_barrageStore;
}

QCoro::Task<bool> BarrageStore::connectTo(quint16 port, QByteArray secret)
{
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    // Taken before the wait, because the store may be destroyed while the coroutine is suspended.
    // After the await, no member may be used until the watch has been tested.
    const auto watch = m_alive.watch();
    socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool ok = co_await qCoro(socket).waitForConnected(10000);
    if (!watch)
        co_return false;
    if (!ok) {
        barrageLog().warning(MyLogItem(QStringLiteral("connect"), {socket->errorString()}));
        co_return false;
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receiveData(socket->readAll()); });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        barrageLog().info(MyLogItem(QStringLiteral("connection ended"), {QStringLiteral("the overlay ends")}));
        onClose();
        endProcess(0);
    });
    // True is returned once the secret has been written; it doesn't mean that the other side has
    // accepted it.
    socket->write(BarrageMsg_c::frame(secret));
    // out now, not at the next turn of the event loop: the caller builds the views at once,
    // which on a loaded machine outlasts the time the player gives an unproven connection
    socket->flush();
    co_return true;
}

void BarrageStore::onClose()
{
    if (m_socket) {
        // Disconnected before abort(), which would otherwise emit disconnected and run the handler
        // that calls onClose() and endProcess() again. deleteLater() is used because this can run
        // inside one of the socket's own signals.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_socket = nullptr;
}

void BarrageStore::endProcess(int code)
{
    // Without the port nothing ends and the call returns, so callers must leave the store in a
    // usable state first.
    if (m_ports.exitProcess)
        m_ports.exitProcess(code);
}

void BarrageStore::receiveData(const QByteArray &chunk)
{
    const auto watch = m_alive.watch();
    for (const QByteArray &payload : m_reader.feed(chunk)) {
        // malformed UTF-8 turns into replacement characters and then fails to parse
        receiveMsg(QString::fromUtf8(payload));
        // A command can end in the store's destruction; the reader would then be gone along with
        // it.
        if (!watch)
            return;
    }
    // Checked after the loop, so the payloads returned by this feed are still carried out before
    // the connection is given up.
    if (m_reader.broken()) {
        barrageLog().warning(MyLogItem(QStringLiteral("receive"), {QStringLiteral("a frame over the size cap; the overlay ends")}));
        onClose();
        endProcess(0);
    }
}

// The result tells whether the text was a message, not whether its command worked: a command that
// throws is logged and the message is still returned.
std::optional<BarrageMsg_c> BarrageStore::receiveMsg(const QString &text)
{
    const std::optional<BarrageMsg_c> m = BarrageMsg_c::formJsonStr(text);
    if (!m) {
        barrageLog().warning(MyLogItem(QStringLiteral("receiveMsg"), {QStringLiteral("not a message"), text.left(200)}));
        return std::nullopt;
    }
    try {
        runCommand(*m);
    } catch (const std::exception &e) {
        barrageLog().warning(MyLogItem(QStringLiteral("receiveMsg"),
                                       {QStringLiteral("cmd %1: %2").arg(m->cmd).arg(QString::fromUtf8(e.what()))}));
    }
    return m;
}

void BarrageStore::runCommand(const BarrageMsg_c &m)
{
    const Json &c = m.content;
    switch (m.cmd) {
    case BarrageMsg_c::cmdClear:
    case BarrageMsg_c::cmdNewSong:
        clearLyricList();
        break;
    case BarrageMsg_c::cmdEnd:
        clearLyricList();
        endProcess(0);
        break;
    case BarrageMsg_c::cmdRebuild:
        refreshLook();
        break;
    case BarrageMsg_c::cmdScreenInfo:
        // the main window's numbers are not ours: the overlay's own screen counts
        m_scheduling.setReferenceSides();
        // After the reference sides, as the lane count and the font size follow from them.
        rebuildLanes(true);
        reSetWindowSizeAndPosition();
        break;
    case BarrageMsg_c::cmdInitData:
        if (!c.is_object())
            break;
        m_theme->barrageInitDo(c);
        reSetWindowSizeAndPosition();
        // Set before the signal, so that a listener asking for the start data already finds it
        // applied.
        m_hasStartData = true;
        emit startDataApplied();
        break;
    case BarrageMsg_c::cmdLine: {
        if (!c.is_object())
            break;
        const qint64 id = intMember(c, "id");
        // Looking up a missing key with [] on a const object is undefined behaviour, hence the
        // test. A missing content becomes null, which textOf() refuses.
        const QString text = textOf(c.contains("content") ? c["content"] : Json(), "content");
        // A single line brings no translation, and the one of the line before would otherwise stay
        // beside it.
        if (m_theme->lyricOverlayType.value() == CantrelOverlayType_e::statuBar)
            m_statuBarTranslate.reset();
        addLyricItem(newLine(id, text, std::nullopt), false);
        break;
    }
    case BarrageMsg_c::cmdLinePair: {
        if (!c.is_object())
            break;
        const qint64 id = intMember(c, "id");
        const auto it = c.find("contents");
        if (it == c.end() || !it->is_array() || it->size() < 2)
            badContent("contents");
        const QString first = textOf((*it)[0], "contents[0]");
        // Both texts are read before the first line is added, so a bad second text doesn't leave
        // half a pair behind.
        const QString second = textOf((*it)[1], "contents[1]");
        // Shared by the pair, so both aim at the same height. If the first line books lane 4, the
        // second finds that lane taken and looks on from 5, which keeps the two close together.
        const double percent = MyRandom::get().nextInt(101);
        MyBarrageItem a = newLine(id, first, percent);
        MyBarrageItem b = newLine(id, second, percent);
        addLyricItem(std::move(a), false);
        addLyricItem(std::move(b), true);
        break;
    }
    case BarrageMsg_c::cmdAppendInfo:
        // A string sets the caption and null takes it away; another type is ignored without
        // telling the views.
        if (c.is_string())
            m_appendInfo = c.get<QString>();
        else if (c.is_null())
            m_appendInfo.reset();
        else
            break;
        lyricListChanged();
        break;
    case BarrageMsg_c::cmdSelect:
        if (c.is_number_integer())
            updateSelectId(c.get<qint64>());
        break;
    case BarrageMsg_c::cmdRangeMask:
        // Anything but a true boolean turns the mask off.
        m_showRangeMask = c.is_boolean() && c.get<bool>();
        refreshLook();
        break;
    case BarrageMsg_c::cmdOverlayType: {
        std::optional<CantrelOverlayType_e> kind;
        if (c.is_number_integer())
            kind = CantrelOverlayType_c::toEnum(c.get<qint64>());
        else if (c.is_null())
            kind = CantrelOverlayType_e::Barrage;
        if (kind)
            m_theme->setLyricOverlayType(*kind, false);
        // Runs even when no kind came out of the message: the old kind then stays, but the lanes,
        // the window and the lines are still reset.
        rebuildLanes(true);
        reSetWindowSizeAndPosition();
        clearLyricList();
        break;
    }
    case BarrageMsg_c::cmdPlaying:
        if (c.is_boolean()) {
            m_isPlaying = c.get<bool>();
            lyricListChanged();
        }
        break;
    case BarrageMsg_c::cmdVisible:
        if (c.is_boolean()) {
            m_isVisible = c.get<bool>();
            lyricListChanged();
        }
        break;
    case BarrageMsg_c::cmdTaskbar:
        // the lyric window stays out of the taskbar whether the main window shows or not:
        // an entry there would lead to a window that takes no clicks
        break;
    case BarrageMsg_c::cmdBarrageStyle:
        if (!c.is_object())
            break;
        m_theme->setLyricBarrageStyle(CantrelBarrageStyle_c::fromJson(c), false);
        // Without an id the selection is kept; the call just has the views read it again.
        updateSelectId(std::nullopt);
        rebuildLanes(true);
        reSetWindowSizeAndPosition();
        break;
    case BarrageMsg_c::cmdStatuBarStyle:
        // No window update follows, because placement() has none for this kind.
        if (c.is_object())
            m_theme->setLyricStatuBarStyle(CantrelStatuBarStyle_c::fromJson(c), false);
        break;
    case BarrageMsg_c::cmdDesktopStyle:
        if (!c.is_object())
            break;
        m_theme->setLyricDesktopStyle(CantrelDesktopStyle_c::fromJson(c), false);
        reSetWindowSizeAndPosition();
        break;
    case BarrageMsg_c::cmdScreenMask:
        setScreenMask(c);
        break;
    case BarrageMsg_c::cmdScreenMaskConfig:
        // Stricter than the command above, where a value of the wrong type takes the mask away;
        // here it leaves the mask alone.
        if (c.is_object() || c.is_null()) {
            setScreenMask(c);
            refreshLook();
        }
        break;
    default:
        break;
    }
}

MyBarrageItem BarrageStore::newLine(qint64 id, const QString &text, std::optional<double> percent)
{
    MyBarrageItem it;
    it.id = id;
    // The tag tells lines apart where the id can't: both lines of a pair carry the same id.
    it.tag = getAdditionTag();
    it.content = text;
    it.percent = percent ? *percent : MyRandom::get().nextInt(101);
    it.bornMs = Clock::get().nowMs();
    return it;
}

void BarrageStore::placeInLane(MyBarrageItem &it)
{
    const auto &style = m_theme->lyricBarrageStyle.value();
    if (!it.content.isEmpty() && m_ports.measurer) {
        const QSizeF s = m_ports.measurer->measure(it.content, m_scheduling.fontSize(), style.isBlod,
                                                   WvnBarrageScheduling_c::lineShadowBlur);
        it.textWidth = s.width();
        it.textHeight = s.height();
    }
    if (it.textWidth <= 0 || it.textHeight <= 0)
        return; // nothing to draw, no lane booked
    const int start = m_scheduling.startLane(it.textHeight, it.percent);
    // The wait before a lane is free again depends on the text's width, so the line has to be
    // measured before it is booked.
    const auto booking = m_scheduling.getIndex(start, it.tag, m_scheduling.busyTimeMs(it.textWidth), Clock::get().nowMs());
    it.lane = booking.lane;
    if (booking.evictTag) {
        const qint64 old = *booking.evictTag;
        // Removed by tag, not by row, because rows can shift during the delay. If the line has
        // gone by then, no tag matches and no line is removed.
        Clock::get().startTimer(WvnBarrageScheduling_c::evictAfterMs, [this, watch = m_alive.watch(), old] {
            if (watch)
                removeBarrageByTag(old);
        });
    }
}

void BarrageStore::addLyricItem(MyBarrageItem item, bool isTranslate)
{
    switch (m_theme->lyricOverlayType.value()) {
    case CantrelOverlayType_e::Barrage: {
        // Left out before a lane is booked, so a hidden translation doesn't block one.
        if (isTranslate && !m_theme->lyricBarrageStyle->showTranslate)
            return;
        placeInLane(item);
        // These timers have one length, so they fire in the order the lines were added and the
        // front line is the one whose time is up. That holds only while a line removed early also
        // cancels its timer; a leftover one would take away a younger line.
        item.timer = Clock::get().startTimer(lineLifeMs, [this, watch = m_alive.watch()] {
            if (watch)
                removeFirstBarrageItem();
        });
        const int row = int(m_barrage.size());
        // The model has to be told before the list grows: the new row's index is the old size.
        m_lines.beginInsertRows({}, row, row);
        m_barrage.push_back(std::move(item));
        m_lines.endInsertRows();
        break;
    }
    case CantrelOverlayType_e::statuBar:
        (isTranslate ? m_statuBarTranslate : m_statuBar) = std::move(item);
        break;
    case CantrelOverlayType_e::Desktop: {
        const auto &d = m_theme->lyricDesktopStyle.value();
        if (isTranslate && !d.showTranslate)
            return;
        // Makes room for the new line: with a lyricNum of 3 and three lines held, the oldest goes
        // and three remain. With 0 the list is emptied and the new line is still stored, but
        // desktopRows() shows none.
        while (!m_desktop.empty() && qint64(m_desktop.size()) >= d.lyricNum)
            m_desktop.pop_back();
        m_desktop.push_front(std::move(item));
        break;
    }
    case CantrelOverlayType_e::Gradient:
        m_gradient.push_front(std::move(item));
        break;
    }
    lyricListChanged();
}

int BarrageStore::linesOnScreen(qint64 nowMs) const
{
    return int(std::count_if(m_barrage.cbegin(), m_barrage.cend(), [nowMs](const MyBarrageItem &it) {
        // A line counts from its birth up to, but not including, the moment its right end reaches
        // the left edge. A birth time ahead of nowMs, as after a clock set back, doesn't count.
        return it.lane >= 0 && nowMs >= it.bornMs && nowMs - it.bornMs < lineCrossMs;
    }));
}

void BarrageStore::cancelTimer(MyBarrageItem &item)
{
    if (item.timer)
        Clock::get().cancelTimer(item.timer);
    // Zero stands for no timer, so a second call on the same line does nothing.
    item.timer = 0;
}

void BarrageStore::removeFirstBarrageItem()
{
    if (m_barrage.empty())
        return;
    m_lines.beginRemoveRows({}, 0, 0);
    // Cancelled while the line still exists, as its timer number is lost with it.
    cancelTimer(m_barrage.front());
    m_barrage.pop_front();
    m_lines.endRemoveRows();
    lyricListChanged();
}

void BarrageStore::removeBarrageByTag(qint64 tag)
{
    // From the end backwards, so that erasing a line doesn't shift the rows still to be visited.
    for (int i = int(m_barrage.size()) - 1; i >= 0; --i) {
        if (m_barrage[size_t(i)].tag != tag)
            continue;
        m_lines.beginRemoveRows({}, i, i);
        cancelTimer(m_barrage[size_t(i)]);
        m_barrage.erase(m_barrage.begin() + i);
        m_lines.endRemoveRows();
    }
    lyricListChanged();
}

void BarrageStore::clearLyricList()
{
    m_lines.beginResetModel();
    // A timer left running would later remove the front line of whatever list follows, for example
    // the first line of the next song, before its time.
    for (MyBarrageItem &it : m_barrage)
        cancelTimer(it);
    m_barrage.clear();
    m_lines.endResetModel();
    m_desktop.clear();
    m_statuBar.reset();
    m_statuBarTranslate.reset();
    lyricListChanged();
}

void BarrageStore::updateSelectId(std::optional<qint64> id)
{
    // Kept for the other kinds too, although just two of them are told of the change at once:
    // desktop rows are built anew, and barrage rows get a change of one role.
    if (id)
        m_selectId = *id;
    switch (m_theme->lyricOverlayType.value()) {
    case CantrelOverlayType_e::Desktop:
        lyricListChanged();
        break;
    case CantrelOverlayType_e::Barrage:
        // only the colour changes: the lines keep moving
        if (!m_barrage.empty())
            emit m_lines.dataChanged(m_lines.index(0), m_lines.index(int(m_barrage.size()) - 1),
                                     {BarrageLineModel::SelectedRole});
        break;
    default:
        break;
    }
}

void BarrageStore::lyricListChanged()
{
    update({QStringLiteral("LyricList")});
    emit linesChanged();
}

void BarrageStore::rebuildLanes(bool doUpdate)
{
    m_scheduling.init();
    if (doUpdate)
        refreshLook();
}

void BarrageStore::reSetWindowSizeAndPosition()
{
    if (!m_ports.window || !m_ports.display)
        return;
    const std::optional<WvnDisplay_c> display = SettingStore::currentDisplay(*m_ports.display);
    // Without a known display the window keeps its size and place.
    if (!display)
        return;
    const auto p = m_scheduling.placement(display->geometry.size());
    if (!p)
        return; // the status-bar and gradient kinds keep the window where it is
    m_ports.window->setSize(p->size);
    // kept inside the usable area: the alignment leaves out the window's height, so a
    // low place would otherwise put it below the screen
    m_ports.window->setPosition(SettingStore::calcWindowPosition(p->size, QPointF(p->alignX, p->alignY), *display));
}

void BarrageStore::setDesktopBlockHeight(double height)
{
    // Ignores heights that can't be used and changes under half a pixel: after 107, a report of
    // 107.3 does nothing and 108 is taken. Small differences in the view's layout therefore don't
    // keep resizing the window.
    if (!std::isfinite(height) || height <= 0 || std::abs(height - m_scheduling.desktopBlockHeight) < 0.5)
        return;
    // Stored in the other kinds as well, so a later switch to the desktop kind starts from it.
    m_scheduling.desktopBlockHeight = height;
    if (m_theme->lyricOverlayType.value() == CantrelOverlayType_e::Desktop)
        reSetWindowSizeAndPosition();
}

int BarrageStore::kindCode() const
{
    return CantrelOverlayType_c::toCode(m_theme->lyricOverlayType.value());
}

QVariantList BarrageStore::desktopRows() const
{
    const auto &d = m_theme->lyricDesktopStyle.value();
    const qint64 n = std::max<qint64>(0, d.lyricNum);
    QVariantList newestFirst;
    if (d.showAppendInfo && m_appendInfo)
        newestFirst << QVariantMap{{QStringLiteral("text"), *m_appendInfo}, {QStringLiteral("role"), QStringLiteral("append")},
                                   {QStringLiteral("selected"), false}};
    qint64 lines = 0;
    for (const MyBarrageItem &it : m_desktop) {
        if (lines >= n)
            break;
        newestFirst << QVariantMap{{QStringLiteral("text"), it.content}, {QStringLiteral("role"), QStringLiteral("line")},
                                   {QStringLiteral("selected"), it.id == m_selectId}};
        ++lines;
    }
    // Fills up with blanks so the number of rows stays the same while lines come in, and the block
    // doesn't grow with them.
    for (; lines < n; ++lines)
        newestFirst << QVariantMap{{QStringLiteral("text"), QString()}, {QStringLiteral("role"), QStringLiteral("blank")},
                                   {QStringLiteral("selected"), false}};
    // Built newest first so that the limit drops the oldest lines, then turned round for display.
    // With a lyricNum of 3, lines A and B and a caption X, the list X, B, A, blank becomes blank,
    // A, B, X.
    QVariantList rows;
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it)
        rows << *it;
    return rows;
}

void BarrageStore::setScreenMask(const Json &config)
{
    // null or unreadable settings take the mask away; the opacity is held to its cap
    // here too, so no message can darken the whole screen
    QColor layer;
    // The layer starts as an invalid colour, which stands for no mask. It stays so for a disabled
    // mask, for a value that isn't an object and when reading the settings throws.
    if (config.is_object()) {
        try {
            ScreenMaskConfig_c c = ScreenMaskConfig_c::fromJson(config);
            c.setOpacity(c.opacity);
            if (c.enable) {
                layer = c.color;
                // The two alphas multiply: a colour at 0.5 with an opacity of 0.6 gives 0.3.
                layer.setAlphaF(float(c.color.alphaF() * c.opacity));
            }
        } catch (const std::exception &) {
        }
    }
    // The window is told only about a real change, so repeated settings cost nothing.
    if (layer == m_screenMask)
        return;
    m_screenMask = layer;
    if (m_ports.window)
        m_ports.window->setScreenMask(layer);
}

void BarrageStore::refreshLook()
{
    // Measures the line height first; the map below and the lane heights reported at the end both
    // use it.
    m_scheduling.init();
    // Started empty on each call, so entries of the former kind, such as its alignment, don't
    // linger after a switch.
    QVariantMap l;
    const auto kind = m_theme->lyricOverlayType.value();
    l[QStringLiteral("fontSize")] = m_scheduling.fontSize();
    l[QStringLiteral("barrageDx")] = m_scheduling.barrageDx();
    l[QStringLiteral("barrageDy")] = m_scheduling.barrageDy();
    l[QStringLiteral("barrageWidth")] = m_scheduling.barrageWidth();
    l[QStringLiteral("bandHeight")] = m_scheduling.bandHeight();
    l[QStringLiteral("lineHeight")] = m_scheduling.lineHeight;
    l[QStringLiteral("plainColor")] = kPlainColor;
    // A default for kinds that set no select colour of their own; the barrage and desktop cases
    // replace it.
    l[QStringLiteral("selectColor")] = kSelectColor;
    MyTextShadowStyle_e shadow = MyTextShadowStyle_e::None;
    switch (kind) {
    case CantrelOverlayType_e::Barrage: {
        const auto &b = m_theme->lyricBarrageStyle.value();
        l[QStringLiteral("color")] = colorOr(b.fontColor, kPlainColor);
        l[QStringLiteral("selectColor")] = colorOr(b.selectFontColor, kSelectColor);
        l[QStringLiteral("bold")] = b.isBlod;
        shadow = b.textShadowStyle;
        break;
    }
    case CantrelOverlayType_e::statuBar: {
        const auto &s = m_theme->lyricStatuBarStyle.value();
        // the status-bar line has one colour, the select colour unless set
        l[QStringLiteral("color")] = colorOr(s.fontColor, kSelectColor);
        l[QStringLiteral("bold")] = s.isBlod;
        l[QStringLiteral("showTranslate")] = s.showTranslate;
        l[QStringLiteral("hideWhenPause")] = s.hideWhenPause;
        shadow = s.textShadowStyle;
        break;
    }
    case CantrelOverlayType_e::Desktop: {
        const auto &d = m_theme->lyricDesktopStyle.value();
        l[QStringLiteral("color")] = colorOr(d.fontColor, kPlainColor);
        l[QStringLiteral("selectColor")] = colorOr(d.selectFontColor, kSelectColor);
        l[QStringLiteral("bold")] = d.isBlod;
        l[QStringLiteral("textAlign")] = qtAlign(d.textAlign);
        l[QStringLiteral("appendAlign")] = qtAlign(d.appendInfoTextAlign);
        l[QStringLiteral("multiLine")] = d.enableMuiltLine;
        l[QStringLiteral("hideWhenPause")] = d.hideWhenPause;
        shadow = d.textShadowStyle;
        break;
    }
    case CantrelOverlayType_e::Gradient:
        break;
    }
    l[QStringLiteral("shadowStyle")] = int(shadow);
    // Stored before the signal, because listeners read the look back from the store. The signal
    // goes out even if nothing differs, so a listener with costly work has to compare for itself,
    // as BarrageBand::setLook() does.
    m_look = l;
    emit lookChanged();
    // the lines' lane heights follow the new measure
    if (!m_barrage.empty())
        emit m_lines.dataChanged(m_lines.index(0), m_lines.index(int(m_barrage.size()) - 1), {BarrageLineModel::LaneYRole});
}
