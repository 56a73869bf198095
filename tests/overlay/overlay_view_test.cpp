// test-label: overlay
// The desktop lyric's view as its process lays it out (offscreen, the real text
// measure): the window holds what the block draws, the block follows its style at
// once, and a line that fits stands where the style aligns it.
#include "overlay/barrage_store.h"
#include "overlay/overlay_process.h"
#include "store/shell/theme_store.h"
#include "support/memory_settings_rows.h"
#include "support/setting_doubles.h"
#include "support/test_support.h"
#include "support/wait.h"

#include <QQuickItem>
#include <QQuickView>

#include <cmath>
#include <functional>

namespace {

QString viewMsg(qint64 cmd, const Json &content)
{
    return BarrageMsg_c{cmd, content}.toJsonStr();
}

// Every item drawn under `item`, depth first.
void eachItem(QQuickItem *item, const std::function<void(QQuickItem *)> &fn)
{
    fn(item);
    for (QQuickItem *child : item->childItems())
        eachItem(child, fn);
}

// The shown item that draws the text: the narrowest of those that hold it (a marquee
// holds its text too, over the whole width).
QQuickItem *textItem(QQuickItem *root, const QString &text)
{
    QQuickItem *found = nullptr;
    eachItem(root, [&](QQuickItem *it) {
        if (it->isVisible() && it->property("text").toString() == text && it->width() > 0
            && (!found || it->width() < found->width()))
            found = it;
    });
    return found;
}

// The rows the desktop block lays out.
int rowCount(QQuickItem *block)
{
    int rows = 0;
    for (QQuickItem *child : block->childItems())
        rows += QByteArray(child->metaObject()->className()).startsWith("QQuickLoader") ? 1 : 0;
    return rows;
}

} // namespace

class OverlayViewTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowHoldsWhatTheBlockDraws();
    void styleChangesRedrawAtOnce();
    void aLineThatFitsStandsWhereAligned_data();
    void aLineThatFitsStandsWhereAligned();

private:
    void start(const CantrelDesktopStyle_c &style);
    QQuickItem *block() const { return m_view->rootObject()->findChild<QQuickItem *>(QStringLiteral("desktopBlock")); }
    std::unique_ptr<MemorySettingsRows> m_rows;
    std::unique_ptr<ThemeStore> m_theme;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<QtOverlayWindow> m_window;
    FakeDisplays m_displays;
    QtOverlayTextMeasurer m_measurer;
    std::unique_ptr<BarrageStore> m_store;
};

void OverlayViewTest::init()
{
    m_rows = std::make_unique<MemorySettingsRows>();
    m_theme = std::make_unique<ThemeStore>(false);
    wait(m_theme->initDo());
    m_view = std::make_unique<QQuickView>();
    m_window = std::make_unique<QtOverlayWindow>(m_view.get());
    // a large screen: the lines are drawn at 1440 / 1080 of the style's size
    m_displays.all = {WvnDisplay_c{QRect(0, 0, 2560, 1440), QRect(0, 0, 2560, 1400)}};
    m_displays.cursor = QPoint(10, 10);
    BarrageStore::Ports ports;
    ports.window = m_window.get();
    ports.display = &m_displays;
    ports.measurer = &m_measurer;
    ports.exitProcess = [](int) {};
    m_store = std::make_unique<BarrageStore>(m_theme.get(), ports);
    wait(m_store->initDo());
}

void OverlayViewTest::cleanup()
{
    m_view->setSource(QUrl());
    m_store.reset();
    m_window.reset();
    m_view.reset();
    m_theme.reset();
    m_rows.reset();
}

void OverlayViewTest::start(const CantrelDesktopStyle_c &given)
{
    CantrelDesktopStyle_c style = given;
    style.textShadowStyle = MyTextShadowStyle_e::None; // blurs cost much and tell nothing here
    m_store->receiveMsg(viewMsg(5, Json::object({{"lyricOverlayType", 3}, {"lyricDesktopStyle", style.toJson()}})));
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->setInitialProperties({{QStringLiteral("store"), QVariant::fromValue<QObject *>(m_store.get())}});
    m_view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Wavenest/Shell/BarrageOverlayView.qml")));
    QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(QDebug::toString(m_view->errors())));
    m_store->scheduling().setReferenceSides();
    m_store->reSetWindowSizeAndPosition();
    m_window->show();
    QVERIFY(block());
}

void OverlayViewTest::windowHoldsWhatTheBlockDraws()
{
    CantrelDesktopStyle_c d;
    d.showAppendInfo = true;
    start(d);
    m_store->receiveMsg(viewMsg(103, "-- 晴天•周杰伦"));
    m_store->receiveMsg(viewMsg(101, Json::object({{"id", 1}, {"content", "故事的小黄花"}})));
    // a line too long for one row wraps onto more
    m_store->receiveMsg(viewMsg(101, Json::object({{"id", 2}, {"content", std::string(40, 'w') + " 从出生那年就飘着 " + std::string(40, 'w')}})));
    QQuickItem *caption = nullptr;
    QTRY_VERIFY((caption = textItem(m_view->contentItem(), QStringLiteral("-- 晴天•周杰伦"))));
    QTRY_VERIFY(block()->implicitHeight() > 3 * 68);
    // the window is as high as the block, its caption row inside it
    QTRY_COMPARE(m_view->height(), int(std::ceil(block()->implicitHeight())));
    const QRectF captionBox = caption->mapRectToScene(QRectF(0, 0, caption->width(), caption->height()));
    QVERIFY2(captionBox.bottom() <= m_view->height() + 0.5,
             qPrintable(QStringLiteral("caption ends at %1 in a window %2 high").arg(captionBox.bottom()).arg(m_view->height())));
    QCOMPARE(m_view->width(), 2560);
}

void OverlayViewTest::styleChangesRedrawAtOnce()
{
    CantrelDesktopStyle_c d;
    start(d);
    m_store->receiveMsg(viewMsg(101, Json::object({{"id", 1}, {"content", "一"}})));
    m_store->receiveMsg(viewMsg(1006, false)); // paused: no line will come to redraw it
    QTRY_COMPARE(rowCount(block()), 2);
    const int twoRows = m_view->height();
    d.lyricNum = 4;
    d.showAppendInfo = true;
    d.textShadowStyle = MyTextShadowStyle_e::None;
    m_store->receiveMsg(viewMsg(103, "-- 晴天•周杰伦"));
    m_store->receiveMsg(viewMsg(1130, d.toJson()));
    QTRY_COMPARE(rowCount(block()), 5); // four line rows and the caption
    QTRY_VERIFY(m_view->height() > 2 * twoRows);
}

void OverlayViewTest::aLineThatFitsStandsWhereAligned_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("align"); // 1 start, 2 centre, 3 end
    QTest::newRow("one line, right") << false << 3;
    QTest::newRow("one line, centre") << false << 2;
    QTest::newRow("one line, left") << false << 1;
    QTest::newRow("wrapping, right") << true << 3;
}

void OverlayViewTest::aLineThatFitsStandsWhereAligned()
{
    QFETCH(bool, wrap);
    QFETCH(int, align);
    CantrelDesktopStyle_c d;
    d.enableMuiltLine = wrap;
    d.textAlign = align == 1 ? MyTextAlign_e::Start : align == 2 ? MyTextAlign_e::Center : MyTextAlign_e::End;
    start(d);
    m_store->receiveMsg(viewMsg(101, Json::object({{"id", 1}, {"content", "故事的小黄花"}})));
    QQuickItem *line = nullptr;
    QTRY_VERIFY((line = textItem(m_view->contentItem(), QStringLiteral("故事的小黄花"))));
    // where the glyphs stand: a one-line text's own box, or the text inside a full-width row
    const auto inkBox = [this, &line] {
        const bool row = line->property("wrap").isValid();
        const double painted = row ? m_measurer.measure(line->property("text").toString(), m_store->scheduling().fontSize(), false, 0).width()
                                   : line->width();
        const QRectF box = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
        const int h = row ? line->property("horizontalAlignment").toInt() : Qt::AlignLeft;
        const double left = h & Qt::AlignRight ? box.right() - painted : h & Qt::AlignHCenter ? box.center().x() - painted / 2 : box.left();
        return QRectF(left, box.top(), painted, box.height());
    };
    const double width = m_view->width();
    QTRY_VERIFY(width > 0);
    const QRectF ink = inkBox();
    QVERIFY(ink.width() < width / 2);
    switch (align) {
    case 1: QVERIFY2(ink.left() < width * 0.05, qPrintable(QString::number(ink.left()))); break;
    case 2: QVERIFY2(std::abs(ink.center().x() - width / 2) < width * 0.05, qPrintable(QString::number(ink.center().x()))); break;
    default: QVERIFY2(ink.right() > width * 0.95, qPrintable(QString::number(ink.right()))); break;
    }
}

WVN_TEST_MAIN(OverlayViewTest)
#include "overlay_view_test.moc"
