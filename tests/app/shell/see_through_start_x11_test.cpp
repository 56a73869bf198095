// test-label: shell
// test-x11
// test-timeout: 300
// A start with a see-through window background, under a compositing manager: the window
// is asked for its alpha channel before it first shows, the only time it can be.

// The tests run in a QGuiApplication (see main_window_x11_test).
#undef QT_WIDGETS_LIB

#include "platform/window_effect.h"
#include "store/shell/theme_store.h"
#include "support/root_rig.h"
#include "support/test_support.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Holds the screen's compositing-manager selection, as a compositor does, while it lives.
class CompositorSelection {
public:
    CompositorSelection()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_c = x11 ? x11->connection() : nullptr;
        if (!m_c)
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_owner = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom
            = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof(name) - 1, name), nullptr);
        if (atom) {
            xcb_set_selection_owner(m_c, m_owner, atom->atom, XCB_CURRENT_TIME);
            std::free(atom);
        }
        xcb_flush(m_c);
    }
    ~CompositorSelection()
    {
        if (m_c) {
            xcb_destroy_window(m_c, m_owner);
            xcb_flush(m_c);
        }
    }
    CompositorSelection(const CompositorSelection &) = delete;
    CompositorSelection &operator=(const CompositorSelection &) = delete;

private:
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_owner = 0;
};

} // namespace

class SeeThroughStartTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowHasItsAlphaChannel();
};

void SeeThroughStartTest::theWindowHasItsAlphaChannel()
{
    using S = MyThemeWindowBackgroundStyle_e;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    // chosen in an earlier run: it takes effect at the next start
    {
        RootRig earlier;
        QVERIFY(earlier.start());
        QCoro::waitFor(earlier.root.themeStore->setWindowBackgroundStyle(S::Transparent));
    }
    const CompositorSelection compositor;
    QVERIFY(QtWindowEffectLayer::desktopHasCompositor());
    RootRig rig(RootRig::Window::Real);
    QVERIFY(rig.start());
    QCOMPARE(rig.root.themeStore->appliedWindowBackgroundStyle, S::Transparent);
    QQuickWindow *window = rig.root.mainWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->format().alphaBufferSize(), 8);
}

WVN_TEST_MAIN(SeeThroughStartTest)
#include "see_through_start_x11_test.moc"
