#pragma once

#include "quillon/util/clock.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>
#include <list>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// The look of the message slot, taken from the theme when it is applied; a message
// keeps the look it was shown with.
class MyPopupStyle_c {
    Q_GADGET
    QML_VALUE_TYPE(myPopupStyle)
    Q_PROPERTY(QColor boxColor MEMBER boxColor CONSTANT)
    Q_PROPERTY(QColor iconColor MEMBER iconColor CONSTANT)
    Q_PROPERTY(QColor textColor MEMBER textColor CONSTANT)
    Q_PROPERTY(int radius MEMBER radius CONSTANT)
    Q_PROPERTY(int fontSize MEMBER fontSize CONSTANT)
    Q_PROPERTY(int animationMs MEMBER animationMs CONSTANT)
public:
    QColor boxColor = Qt::white;
    QColor iconColor = Qt::black;
    QColor textColor = QColor::fromRgba(0xFF3C3C3C);
    int radius = 30;    // design units
    int fontSize = 45;  // design units
    int animationMs = 300;

    // light loading style: a white box, black icons; dark: black at 90 %, white icons
    static MyPopupStyle_c fromTheme();
    bool operator==(const MyPopupStyle_c &) const = default;
};

// One snack bar: waiting in the queue, shown, closing, gone. The view renders the
// shown one and reports a swipe or a press of its button.
class MySnackBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MyPopup.showSnackBar")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString buttonText READ buttonText CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(int state READ stateCode NOTIFY stateChanged)
public:
    enum class State { Requested, Shown, Closing, Gone };
    Q_ENUM(State)
    static constexpr int slideMs = 1000;

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QString buttonText() const { return m_buttonText; }
    QString icon() const { return m_icon; }
    State state() const { return m_state; }
    int stateCode() const { return int(m_state); }
    qint64 durationMs() const { return m_durationMs; }

    // Takes the bar away: out of the queue when it waits, else it starts leaving.
    Q_INVOKABLE void close();
    // The button's own action; the bar stays until that action closes it.
    Q_INVOKABLE void pressButton();

signals:
    void stateChanged();
    void gone();

private:
    friend class MyPopup;
    explicit MySnackBar(QObject *parent) : QObject(parent) {}
    void setState(State s);

    QString m_title;
    QString m_message;
    QString m_buttonText;
    QString m_icon;
    std::function<void()> m_onButton;
    qint64 m_durationMs = 3000;
    State m_state = State::Requested;
    ClockTimer m_timer;
};

// What showSnackBar gives back: close it early, or await its leaving the screen.
class MySnackBarHandle {
public:
    MySnackBarHandle() = default;
    explicit MySnackBarHandle(MySnackBar *bar);
    void close() const;
    bool isGone() const { return *m_gone; }
    // Completes once the bar has left the screen (at once when it has).
    QCoro::Task<> whenGone() const;
    MySnackBar *bar() const { return m_bar; }

private:
    QPointer<MySnackBar> m_bar;
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(true);
};

struct MySnackBarOptions {
    QString buttonText;                // empty: no button
    std::function<void()> onButton;    // runs when the button is pressed
    qint64 durationMs = 3000;
    QString icon;                      // a kit icon name shown pulsing in front; empty: none
};

// A live line and a stop button under the loading box (a running count, say).
struct MyLoadingAction_c {
    QString stopText;
    std::function<void()> onStop;
};

// The one entry through which stores and pages tell the user something: the
// message slot (toast, success, loading: one at a time, a newer one replaces the
// older) and the snack-bar queue (one at a time, in order). Everything here is
// state on the UI thread's clock; QML (MyPopupLayer) renders it, and tests read it.
class MyPopup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Slot slot READ slot NOTIFY slotChanged)
    Q_PROPERTY(QString slotText READ slotText NOTIFY slotChanged)
    Q_PROPERTY(bool slotClosing READ slotClosing NOTIFY slotChanged)
    Q_PROPERTY(int slotSerial READ slotSerial NOTIFY slotChanged)
    Q_PROPERTY(MyPopupStyle_c slotStyle READ slotStyle NOTIFY slotChanged)
    Q_PROPERTY(MyPopupStyle_c style READ style NOTIFY styleChanged)
    Q_PROPERTY(bool dismissOnTap READ dismissOnTap NOTIFY slotChanged)
    Q_PROPERTY(QString loadingDetail READ loadingDetail NOTIFY loadingDetailChanged)
    Q_PROPERTY(QString loadingStopText READ loadingStopText NOTIFY slotChanged)
    Q_PROPERTY(MySnackBar *snackBar READ snackBar NOTIFY snackBarChanged)
public:
    enum class Slot { Empty, Toast, Success, Loading };
    Q_ENUM(Slot)
    static constexpr qint64 toastMs = 3000;
    static constexpr qint64 successMs = 2000;
    static constexpr qint64 loadingCloseDelayMs = 500;

    static MyPopup &get();
    static MyPopup *create(QQmlEngine *, QJSEngine *);

    // A short text at the top for 3 s; an empty text shows nothing and leaves the slot.
    static void showSWinToast(const QString &text);
    // A tick above the text in the middle for 2 s.
    static void showEasySuccess(const QString &text);
    // The loading box until closed or replaced.
    static void showEasyLoading(const QString &title, std::optional<bool> dismissOnTap = std::nullopt,
        std::optional<MyLoadingAction_c> action = std::nullopt);
    // Empties the slot (after the delay), whatever it holds then.
    static void closeEasy(std::optional<qint64> closeDelayMs = std::nullopt);
    // The loading box while `operation` runs; closed 500 ms after it ends, also when
    // it fails (its error then reaches the caller). Instantiated in popup.cpp for
    // void, bool, int, QString and QVariant.
    template<typename T>
    static QCoro::Task<T> showLoadingFuture(QCoro::Task<T> operation, QString title = defaultLoadingTitle());
    static QString defaultLoadingTitle();
    // A live line under the loading box.
    static void setLoadingDetail(const QString &text);
    // Queues a snack bar; its duration starts when it has slid in.
    static MySnackBarHandle showSnackBar(const QString &title, const QString &message, MySnackBarOptions options = {});
    // Takes the popup style from the current theme (after every theme change).
    static void setStyle();

    Slot slot() const { return m_slot; }
    QString slotText() const { return m_text; }
    bool slotClosing() const { return m_closing; }
    int slotSerial() const { return m_serial; }
    MyPopupStyle_c slotStyle() const { return m_slotStyle; }
    MyPopupStyle_c style() const { return m_style; }
    bool dismissOnTap() const { return m_dismissOnTap; }
    QString loadingDetail() const { return m_loadingDetail; }
    QString loadingStopText() const { return m_loadingAction ? m_loadingAction->stopText : QString(); }
    MySnackBar *snackBar() const { return m_shown; }
    // bars waiting behind the shown one
    int queuedSnackBars() const { return int(m_queue.size()); }

    // From views.
    Q_INVOKABLE void toast(const QString &text) { showSWinToast(text); }
    Q_INVOKABLE void success(const QString &text) { showEasySuccess(text); }
    Q_INVOKABLE void loading(const QString &title) { showEasyLoading(title); }
    Q_INVOKABLE void close(int delayMs = 0) { closeEasy(delayMs > 0 ? std::optional<qint64>(delayMs) : std::nullopt); }
    Q_INVOKABLE void snack(const QString &title, const QString &message, int durationMs = 3000);
    // a tap on the slot's box (honoured when the loading box was shown so)
    Q_INVOKABLE void tapSlot();
    Q_INVOKABLE void pressLoadingStop();

    // Back to an empty slot, queue and default style (tests, and at exit).
    void resetForTests();

signals:
    void slotChanged();
    void loadingDetailChanged();
    void snackBarChanged();
    void styleChanged();
    // what was shown, for logs and tests
    void toastShown(const QString &text);
    void successShown(const QString &text);
    void loadingShown(const QString &title);
    void snackBarQueued(MySnackBar *bar);

private:
    friend class MySnackBar;
    MyPopup() = default;
    void fill(Slot kind, const QString &text, qint64 lifeMs);
    void closeSlot();
    void clearSlot();
    void showNextSnackBar();
    void snackBarClosing(MySnackBar *bar);
    void snackBarGone(MySnackBar *bar);
    void dropFromQueue(MySnackBar *bar);

    Slot m_slot = Slot::Empty;
    QString m_text;
    bool m_closing = false;
    int m_serial = 0;
    bool m_dismissOnTap = false;
    QString m_loadingDetail;
    std::optional<MyLoadingAction_c> m_loadingAction;
    MyPopupStyle_c m_style;
    MyPopupStyle_c m_slotStyle;
    ClockTimer m_slotTimer;   // the toast's or success message's life, then the closing animation
    std::list<ClockTimer> m_delayedCloses;
    QList<MySnackBar *> m_queue;
    MySnackBar *m_shown = nullptr;
};
