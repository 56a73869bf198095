#pragma once

#include "quillon/manager/route.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The text box a caller hands to the text input page: it starts with the text to
// edit and holds the edited text afterwards.
class TextInputBox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by TextInputPageArg_c")
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit TextInputBox(QString value = {}, QObject *parent = nullptr);
    QString value() const { return m_value; }
    void setValue(const QString &value);
signals:
    void valueChanged();
private:
    QString m_value;
};

class TextInputPageArg_c;

// What a caller sets up the text input page with.
struct TextInputPageOptions {
    using Confirm = std::function<void(TextInputPageArg_c *)>;
    using ConfirmAsync = std::function<QCoro::Task<>(TextInputPageArg_c *)>;
    QString title;
    QString tip;
    QString text;           // the box's first text
    Confirm onConfirm;
    ConfirmAsync onConfirmAsync;
    int minLines = 1;       // kept; the input grows from one line
    std::optional<int> maxLines;
};

// The text input page's argument: what it shows, the box it edits and what confirm
// runs. The caller keeps it alive while the page is open (it awaits the route).
class TextInputPageArg_c : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the caller")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString tip READ tip CONSTANT)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(TextInputBox *bindStr READ bindStr NOTIFY bindStrChanged)
    Q_PROPERTY(int maxLines READ maxLinesOrZero CONSTANT)
public:
    using Confirm = TextInputPageOptions::Confirm;
    using ConfirmAsync = TextInputPageOptions::ConfirmAsync;
    using Options = TextInputPageOptions;

    explicit TextInputPageArg_c(Options options = Options(), QObject *parent = nullptr);

    QString title() const { return m_options.title; }
    QString tip() const { return m_options.tip; }
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    TextInputBox *bindStr() const { return m_box; }
    // A new box (its text replaces the input's).
    void setBindStr(const QString &text);
    int minLines() const { return m_options.minLines; }
    std::optional<int> maxLines() const { return m_options.maxLines; }
    int maxLinesOrZero() const { return m_options.maxLines.value_or(0); }
    const Confirm &onConfirm() const { return m_options.onConfirm; }
    const ConfirmAsync &onConfirmAsync() const { return m_options.onConfirmAsync; }
    // Closes the page that shows this record, and only that page: a callback that
    // waited may find another page on top, which stays. False when nothing closed.
    bool close(const QVariant &result = QVariant()) const { return m_place.back(result); }
    void setPlace(const MyRoutePlace &place) { m_place = place; }

signals:
    void noteTextChanged();
    void bindStrChanged();

private:
    MyRoutePlace m_place;
    Options m_options;
    QString m_noteText;
    TextInputBox *m_box = nullptr;
};

// The text input page's controller: it takes its argument once, runs the confirm
// callbacks (the asynchronous one under a busy state that refuses more taps), and
// closes the page with the text only when no callback is given. It validates nothing.
class TextInputPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariant routeArgument READ routeArgument WRITE setRouteArgument)
    Q_PROPERTY(TextInputPageArg_c *pageArg READ pageArg NOTIFY pageArgChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr double portraitTitleMinHeight = 700;  // design units
    static constexpr double landscapeTitleMinHeight = 500; // design units
    static constexpr double portraitCloseAreaMinHeight = 1800; // design units

    // Made while its page is pushed on `navigator`: the top page is the one it closes.
    explicit TextInputPage(MyRoute_c *navigator, QObject *parent = nullptr);
    ~TextInputPage() override;

    // Taken once: later arguments are ignored; anything but a record gives the defaults.
    void setRouteArgument(const QVariant &argument);
    QVariant routeArgument() const { return QVariant::fromValue<QObject *>(pageArg()); }
    TextInputPageArg_c *pageArg() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();
    // For a page body `height` design units high.
    Q_INVOKABLE static bool showTitleBlock(double height, bool landscape);
    Q_INVOKABLE static bool hasCloseArea(double height, bool landscape);

signals:
    void busyChanged();
    // the caller's record arrived after the page's bindings had read the defaults
    void pageArgChanged();

private:
    QCoro::Task<> runAsync(TextInputPageArg_c::ConfirmAsync action, QPointer<TextInputPageArg_c> arg);

    bool m_taken = false;
    QPointer<TextInputPageArg_c> m_arg;
    std::unique_ptr<TextInputPageArg_c> m_own;
    MyRoutePlace m_place; // the page this state closes
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
