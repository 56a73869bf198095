#pragma once

#include "quillon/componets/global/setting_list.h"

#include <QColor>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>
#include <coroutine>
#include <functional>
#include <vector>
#include <optional>

#include <qcoro/qcorotask.h>

class QQmlEngine;
class QJSEngine;

// A sheet panel's size in pixels. In the column layout only the height counts.
struct MySize_c {
    double height = 0;
    double width = 0;
    bool operator==(const MySize_c &) const = default;
};
using MySizeRule = std::function<std::optional<MySize_c>(double viewHeight)>;

// The alert's box: its panel's largest height H, the content box's largest (C) and least height.
struct MyAlertBox_c {
    double maxPanelHeight = 0;
    double contentMax = 0;
    double contentMin = 0;
};

class MySheetRules {
public:
    // 0.7 of the view's height from 1200 units up, else 0.9; 0.9 of its width
    static MySize_c bottomSheetAutoSize(double viewHeight);
    // 0.9 of both (long or growing content)
    static MySize_c bottomSheetMaxSize(double viewHeight);
    // H = 0.9 h; C = H - 500 units, at least 400 units, at most H; least min(160 units, C)
    static MyAlertBox_c alertBox(double viewHeight);
};

// One open sheet, as the sheet layer (MySheetLayer) renders it and tests answer it.
// Every close goes through MySheets.back (the top-most sheet), so a sheet's own
// actions decide whether it closes.
class MySheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by MySheets")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString depict READ depict CONSTANT)
    Q_PROPERTY(bool enableDismissible READ enableDismissible NOTIFY dismissibleChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY sizeChanged)
    Q_PROPERTY(double panelWidth READ panelWidth NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QString contentStr READ contentStr CONSTANT)
    Q_PROPERTY(QString textCancel READ textCancel CONSTANT)
    Q_PROPERTY(QString textConfirm READ textConfirm CONSTANT)
    Q_PROPERTY(bool hasConfirm READ hasConfirm CONSTANT)
    Q_PROPERTY(bool confirmBusy READ confirmBusy NOTIFY confirmBusyChanged)
    Q_PROPERTY(QUrl content READ content CONSTANT)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties CONSTANT)
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    Q_PROPERTY(QList<int> selectedRows READ selectedRows CONSTANT)
    Q_PROPERTY(QColor currentColor READ currentColor NOTIFY currentColorChanged)
    Q_PROPERTY(QVariantList recentColors READ recentColors CONSTANT)
    // an alert's switch under its text ("记住我的选择"); empty: none
    Q_PROPERTY(QString optionText READ optionText CONSTANT)
    // an alert's links under its text (only web addresses open)
    Q_PROPERTY(QStringList linkTexts READ linkTexts CONSTANT)
    Q_PROPERTY(bool optionValue READ optionValue WRITE setOptionValue NOTIFY optionValueChanged)
    // the depth of the page stack the sheet opened over (-1 until a sheet layer shows it);
    // the layer hides it while a page opened from it is on top
    Q_PROPERTY(int openedAtDepth READ openedAtDepth WRITE setOpenedAtDepth NOTIFY openedAtDepthChanged)
public:
    // Content: a QML view under the title row; Alert: a question with buttons;
    // Select: a list of rows; Color: the colour picker
    enum class Kind { Content, Alert, Select, Color };
    Q_ENUM(Kind)

    Kind kind() const { return m_kind; }
    QString title() const { return m_title; }
    QString depict() const { return m_depict; }
    bool enableDismissible() const { return m_dismissible; }
    // A sheet that had to be answered may be let go once its work is done.
    void setDismissible(bool on)
    {
        if (m_dismissible == on)
            return;
        m_dismissible = on;
        emit dismissibleChanged();
    }
    double panelHeight() const { return m_size.height; }
    double panelWidth() const { return m_size.width; }
    QColor color() const { return m_color; }
    QString contentStr() const { return m_contentStr; }
    QString textCancel() const { return m_textCancel; }
    QString textConfirm() const { return m_textConfirm; }
    bool hasConfirm() const { return bool(m_onConfirm) || bool(m_onConfirmAsync); }
    bool confirmBusy() const { return m_busy; }
    QUrl content() const { return m_content; }
    QVariantMap contentProperties() const { return m_contentProperties; }
    MySimpleListController *controller() const { return m_controller; }
    QList<int> selectedRows() const { return m_selected; }
    QColor currentColor() const { return m_currentColor; }
    QVariantList recentColors() const;
    bool isClosed() const { return m_closed; }
    QString optionText() const { return m_optionText; }
    QStringList linkTexts() const;
    // Opens the link's address in the browser; false, and nothing opens, unless it is http or https.
    Q_INVOKABLE bool openLink(int index) const;
    bool optionValue() const { return m_optionValue; }
    void setOptionValue(bool value);
    int openedAtDepth() const { return m_openedAtDepth; }
    // kept once set: the layer's views come and go, the sheet's page stays
    void setOpenedAtDepth(int depth)
    {
        if (m_openedAtDepth >= 0 || depth < 0)
            return;
        m_openedAtDepth = depth;
        emit openedAtDepthChanged();
    }
    // what the last button action gave (alerts)
    std::optional<QVariant> result() const { return m_result; }

    // The cancel button: its action's result is kept; without one, the sheet closes.
    Q_INVOKABLE void cancel();
    // The confirm button; an asynchronous confirm ignores taps while it runs.
    Q_INVOKABLE void confirm();
    // A tap outside the panel or a drag down: closes when dismissible.
    Q_INVOKABLE void dismiss();
    // A row of a select sheet.
    Q_INVOKABLE void tapRow(int index);
    // The colour picker reports a colour.
    Q_INVOKABLE void pickColor(const QColor &color);

signals:
    void sizeChanged();
    void dismissibleChanged();
    void confirmBusyChanged();
    void currentColorChanged();
    void optionValueChanged();
    void openedAtDepthChanged();
    void closed();

private:
    friend class MySheets;
    explicit MySheet(Kind kind, QObject *parent) : QObject(parent), m_kind(kind) {}
    void markClosed();
    // The sheet's size follows the view: the rule is applied now and again on each resize.
    void setSizeRule(std::function<MySize_c(double viewHeight)> rule);
    void applySizeRule();
    std::vector<std::coroutine_handle<>> m_waiters;
    std::function<MySize_c(double viewHeight)> m_sizeRule;

    Kind m_kind;
    QString m_title, m_depict, m_contentStr, m_textCancel, m_textConfirm;
    bool m_dismissible = true;
    MySize_c m_size;
    QColor m_color;
    QUrl m_content;
    QVariantMap m_contentProperties;
    QPointer<MySimpleListController> m_controller;
    QList<int> m_selected;
    QColor m_currentColor;
    QList<QColor> m_recent;
    std::function<void(const QColor &)> m_onColor;
    std::function<std::optional<QVariant>()> m_onCancel;
    std::function<std::optional<QVariant>()> m_onConfirm;
    std::function<QCoro::Task<std::optional<QVariant>>()> m_onConfirmAsync;
    std::optional<QVariant> m_result;
    bool m_busy = false;
    bool m_closed = false;
    QString m_optionText;
    QList<std::pair<QString, QUrl>> m_links;
    bool m_optionValue = false;
    std::function<void(bool)> m_onOption;
    int m_openedAtDepth = -1;
};

struct MyBottomSheetOptions {
    QString depict;
    bool enableDismissible = true;
    std::function<void()> onConfirm;   // a full-width button under the content
    MySizeRule sizeBuilder;
    QString textConfirm = QStringLiteral("确定");
    QVariantMap contentProperties;     // set on the content view
};

struct MyAlertOptions {
    QString contentStr;
    bool enableDismissible = true;
    std::function<std::optional<QVariant>()> onCancel;
    std::function<std::optional<QVariant>()> onConfirm;
    std::function<QCoro::Task<std::optional<QVariant>>()> onConfirmAsync; // wins over onConfirm
    QString textCancel;
    QString textConfirm;
    // a switch under the text, starting at optionValue; onOption hears each change
    QString optionText;
    bool optionValue = false;
    std::function<void(bool)> onOption;
    // tappable texts under the text, each opening its web address in the browser
    QList<std::pair<QString, QUrl>> links;
};

struct MySelectSimpleOptions {
    std::optional<QVariant> defaultValue;
    QString depict;
    // false keeps the sheet open; true or none takes the value
    std::function<QCoro::Task<std::optional<bool>>(const QVariant &)> onTap;
    bool selectAll = false;
    std::optional<QVariant> selectValue;
    std::function<QString(const QVariant &)> toInfoCross;
};

// The modal sheets of the popup service: a stack of open sheets that QML renders
// (MySheetLayer, one modal Popup each) and tests answer through the MySheet objects.
// Each operation completes when its sheet has closed. Without a sheet layer (the
// window's view is not built) nothing opens and each completes at once.
class MySheets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QList<MySheet *> sheets READ sheets NOTIFY sheetsChanged)
    Q_PROPERTY(bool overlayReady READ overlayReady WRITE setOverlayReady NOTIFY sheetsChanged)
    // the sheet layer that draws the sheets: the first attached one still present
    Q_PROPERTY(QObject *layer READ layer NOTIFY sheetsChanged)
public:
    static MySheets &get();
    static MySheets *create(QQmlEngine *, QJSEngine *);

    static QCoro::Task<> showBottomSheet(QString title, QUrl content, MyBottomSheetOptions options = {});
    static QCoro::Task<std::optional<QVariant>> showAlert(QString title, MyAlertOptions options = {});
    // over a controller's rows (the caller fills it), marking `selectedRows`
    static QCoro::Task<> showSelect(QString title, MySimpleListController *controller, QString depict = {},
        QList<int> selectedRows = {});
    static QCoro::Task<> showSelect(QString title, QList<MySettingListItemData_c> data, QString depict = {},
        QList<int> selectedRows = {});
    // rows loaded 500 ms after opening; rows without explanation read "『未知』"
    static QCoro::Task<> showListInfo(std::function<QCoro::Task<QList<MySettingListItemData_c>>()> builder,
        QString title);
    // the chosen value, or none when the sheet closed without a choice
    static QCoro::Task<std::optional<QVariant>> showSelectSimple(QVariantList values, QString title,
        std::function<QString(const QVariant &)> toName, MySelectSimpleOptions options = {});
    static QCoro::Task<> showSelectColor(QColor color, std::function<void(const QColor &)> onChanged,
        QList<QColor> recentColors, QString title);
    // asks before opening a web address; only http and https addresses open
    static QCoro::Task<> showLaunchUrl(QString url, QString content = {});
    // the same, its text naming the link ("•『name』" and the address)
    static QCoro::Task<> showLaunchUrlNamed(QString name, QString url);
    static QString launchUrlText(const QString &title, const QString &content);

    // MySheetRules.alertBox for views: {maxPanelHeight, contentMax, contentMin}
    Q_INVOKABLE QVariantMap alertBox(double viewHeight) const;
    // Closes the top-most sheet.
    Q_INVOKABLE void back();
    // Whether Esc is the top sheet's: one shows, no page having opened over it since
    // (with the stack `routeDepth` deep). The page beneath never sees that key.
    Q_INVOKABLE bool takesEscape(int routeDepth) const;
    // Esc: dismisses the top sheet as a tap outside does; one that must be answered stays.
    Q_INVOKABLE void escape();
    MySheet *top() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    QList<MySheet *> sheets() const { return m_stack; }
    bool overlayReady() const { return m_overlayReady || !m_layers.isEmpty(); }
    void setOverlayReady(bool ready);
    // A sheet layer comes and goes; sheets open while one is attached. Layers of
    // nested views (a page's own, the gallery's) draw nothing while an earlier one is there.
    Q_INVOKABLE void attachLayer(QObject *layer);
    Q_INVOKABLE void detachLayer(QObject *layer);
    QObject *layer() const;
    // Closes this sheet (one asked for by its owner, not by the user).
    Q_INVOKABLE void close(MySheet *sheet);
    // Closes the sheets that show `content` (one of their content properties is it),
    // wherever they stand: an owner closes its own sheet, never the one on top.
    void closeShowing(const QObject *content);
    // The help text of a help button: its title and Markdown in a sheet.
    Q_INVOKABLE void help(const QString &title, const QString &markdown);

    // From views (not awaited): the common questions with a JS callback.
    Q_INVOKABLE void alert(const QString &title, const QString &text, const QJSValue &onConfirm = {});
    // a choice among names; onChosen(index)
    Q_INVOKABLE void selectSimple(const QString &title, const QStringList &names, int selected,
        const QJSValue &onChosen = {}, const QString &depict = {});
    Q_INVOKABLE void selectColor(const QString &title, const QColor &color, const QJSValue &onChanged = {});
    Q_INVOKABLE void bottomSheet(const QString &title, const QUrl &content, const QVariantMap &properties = {},
        bool dismissible = true);
    // the same at the largest size (bottomSheetMaxSize), for sheets that hold a list
    Q_INVOKABLE void bottomSheetMax(const QString &title, const QUrl &content, const QVariantMap &properties = {});
    Q_INVOKABLE void launchUrl(const QString &url, const QString &content = {});

    // A sheet of `kind` with sample rows and texts that is never opened, for the kit's galleries.
    Q_INVOKABLE MySheet *sample(int kind);
    // A content sheet of `content` (with its properties) that is never opened, for galleries.
    Q_INVOKABLE MySheet *sampleContent(const QString &title, const QUrl &content,
        const QVariantMap &properties = {});

    // Closes every sheet (tests, and a new window).
    void resetForTests();

signals:
    void sheetsChanged();
    void sheetOpened(MySheet *sheet);

private:
    MySheets() = default;
    MySheet *open(MySheet *sheet);
    static QCoro::Task<> whenClosed(QPointer<MySheet> sheet);
    static QCoro::Task<> launchUrlAsking(QString url, QString text);
    friend class MySheet;
    void closeSheet(MySheet *sheet);

    QList<MySheet *> m_stack;
    bool m_overlayReady = false;
    QList<QPointer<QObject>> m_layers;
};
