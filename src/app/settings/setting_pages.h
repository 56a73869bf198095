#pragma once

#include "quillon/componets/global/setting_list.h"
#include "quillon/util/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

class GlobalStore;
class MyRoute_c;
class PlaylistStore;
class SettingStore;
class ThemeStore;

// The pages of the settings area hold no state of their own: each is made by its route
// with the stores it names and reads them afresh; it opens routes through the navigator
// it is given.

// "/setting": the settings menu, one row per settings page.
class WvnSettingMenuPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnSettingMenuPage)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
public:
    struct Entry {
        const char *title;
        const char *picture; // of the picture set
        const char *route;
    };
    static const QList<Entry> &entries();

    // The rows are those of the navigator's table: a page not built has no row (none
    // without a navigator).
    explicit WvnSettingMenuPage(MyRoute_c *navigator, QObject *parent = nullptr);
    MySimpleListController *controller() { return m_controller; }

private:
    MySimpleListController *m_controller;
    QPointer<MyRoute_c> m_navigator;
};

// "/setting/systemPermission": the permissions the program uses; three can be asked for.
class WvnPermissionSettingPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnPermissionSettingPage)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
public:
    static constexpr int refreshAfterMs = 500;

    explicit WvnPermissionSettingPage(SettingStore *setting, QObject *parent = nullptr);
    MySimpleListController *controller() { return m_controller; }

    // The row taps, awaited by tests.
    QCoro::Task<> askNotification();
    QCoro::Task<> askOverlay();
    QCoro::Task<> askStorage();

private:
    MySimpleListController *m_controller;
    QPointer<SettingStore> m_setting;
    AliveToken m_alive;
};

// "/setting/ui": the animation level and the interface rows.
class WvnUISettingPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnUISettingPage)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
    // the animation block: levels (their weights) and labels in order, the current one
    Q_PROPERTY(QVariantList levels READ levels CONSTANT)
    Q_PROPERTY(QStringList levelTexts READ levelTexts CONSTANT)
    Q_PROPERTY(int level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString levelExplain READ levelExplain NOTIFY levelChanged)
public:
    // The navigator opens the margins page.
    WvnUISettingPage(SettingStore *setting, GlobalStore *global, PlaylistStore *playlist, MyRoute_c *navigator,
        QObject *parent = nullptr);

    MySimpleListController *controller() { return m_controller; }
    QVariantList levels() const;
    QStringList levelTexts() const;
    int level() const;
    QString levelExplain() const;
    // A level's weight, as the switch gives it; anything else changes nothing.
    Q_INVOKABLE void setLevel(int weight);

    // The shortcut list's rows: {text, key}; an empty key for a heading.
    static QList<std::pair<QString, QString>> shortcuts();
    // The start pages offered, in order, and the name a route shows by.
    static QStringList startPages();
    static QString startPageName(const QString &route);

signals:
    void levelChanged();
    // any value a row shows may have changed
    void storesChanged();

private:
    QList<MySettingListItemData_c> buildRows();
    MySimpleListController *m_controller;
    QPointer<SettingStore> m_setting;
    QPointer<GlobalStore> m_global;
    QPointer<PlaylistStore> m_playlist;
    QPointer<MyRoute_c> m_navigator;
};

// "/setting/theme": how the theme follows day and night, the day and night themes
// and their pictures, the window style, and the now-playing background; made by its
// route. Without a theme store it shows the defaults and changes nothing.
class WvnThemeSettingPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnThemeSettingPage)
    QML_UNCREATABLE("made by its route")
    Q_PROPERTY(QVariantList useModels READ useModels CONSTANT)
    Q_PROPERTY(int useModel READ useModel NOTIFY themeChanged)
    Q_PROPERTY(QString useModelExplain READ useModelExplain NOTIFY themeChanged)
    Q_PROPERTY(bool isFollowTime READ isFollowTime NOTIFY themeChanged)
    Q_PROPERTY(QString lightTimeText READ lightTimeText NOTIFY themeChanged)
    Q_PROPERTY(QString nightTimeText READ nightTimeText NOTIFY themeChanged)
    Q_PROPERTY(QStringList familyTexts READ familyTexts CONSTANT)
    Q_PROPERTY(QVariantList lightThemes READ lightThemes CONSTANT)
    Q_PROPERTY(QVariantList nightThemes READ nightThemes CONSTANT)
    Q_PROPERTY(int lightIndex READ lightIndex NOTIFY themeChanged)
    Q_PROPERTY(int nightIndex READ nightIndex NOTIFY themeChanged)
    Q_PROPERTY(MySimpleListController *lightPictures READ lightPictures CONSTANT)
    Q_PROPERTY(MySimpleListController *nightPictures READ nightPictures CONSTANT)
    Q_PROPERTY(QVariantList windowStyles READ windowStyles CONSTANT)
    Q_PROPERTY(int windowStyle READ windowStyle NOTIFY themeChanged)
    Q_PROPERTY(QString windowStyleExplain READ windowStyleExplain NOTIFY themeChanged)
    Q_PROPERTY(MySimpleListController *controller READ controller CONSTANT)
public:
    // the fixed names of the saved pictures: day or night, window or now-playing page
    static QString pictureFileName(bool night, bool musicWarp);

    WvnThemeSettingPage(ThemeStore *theme, SettingStore *setting, QObject *parent = nullptr);

    QVariantList useModels() const; // codes, in the dropdown's order
    int useModel() const;
    Q_INVOKABLE static QString useModelName(int code);
    QString useModelExplain() const;
    bool isFollowTime() const;
    QString lightTimeText() const;
    QString nightTimeText() const;
    QStringList familyTexts() const;
    QVariantList lightThemes() const; // theme codes, by family
    QVariantList nightThemes() const;
    int lightIndex() const;
    int nightIndex() const;
    MySimpleListController *lightPictures() { return m_pictures[0]; }
    MySimpleListController *nightPictures() { return m_pictures[1]; }
    QVariantList windowStyles() const;
    int windowStyle() const;
    Q_INVOKABLE static QString windowStyleName(int code);
    QString windowStyleExplain() const;
    // The font row's text: the family the texts are really drawn with here.
    static QString fontInUseText();
    MySimpleListController *controller() { return m_controller; }

    Q_INVOKABLE void chooseUseModel(int code);
    Q_INVOKABLE void chooseLightTheme(int code);
    Q_INVOKABLE void chooseNightTheme(int code);
    Q_INVOKABLE void chooseWindowStyle(int code);
    QCoro::Task<> setWindowStyle(int code);

    // The follow-time sheet of the day start (or the night start): the picker's turns
    // are remembered, and only its confirm button applies them.
    Q_INVOKABLE void openTimeSheet(bool night);
    QCoro::Task<> showTimeSheet(bool night);
    // the picker turned, in seconds of the day
    Q_INVOKABLE void turnTime(int seconds);

    // The picture rows' flows, awaited by tests.
    QCoro::Task<> pickPicture(bool night, bool musicWarp);
    QCoro::Task<> removePicture(bool night, bool musicWarp);

    // The weather dialog; its rows while it is open.
    QCoro::Task<> showWeatherDialog();
    MySimpleListController *weatherRows() { return m_weather; }

signals:
    void themeChanged();

private:
    QList<MySettingListItemData_c> pictureRows(bool night);
    QList<MySettingListItemData_c> weatherDialogRows();
    void tapWeather(bool night, int kindIndex);
    void savePictures(bool night);
    MySimpleListController *m_pictures[2];
    MySimpleListController *m_controller;
    QPointer<MySimpleListController> m_weather;
    QList<bool> m_weatherOn; // the dialog's switches: day kinds, then night kinds
    int m_pendingMinutes = -1;
    QPointer<ThemeStore> m_theme;
    AliveToken m_alive;
};

// "/setting/ui/windowPadding": the scale and the four margins of the theme store, one
// step at a time; made by its route.
class WvnWindowPaddingPage : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnWindowPaddingPage)
    QML_UNCREATABLE("made by its route")
    // the centre labels, in the order scale, top, bottom, left, right
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
public:
    enum Stepper { Scale, Top, Bottom, Left, Right };
    Q_ENUM(Stepper)
    static constexpr double step = 0.01;
    static constexpr double maxMargin = 0.4;

    explicit WvnWindowPaddingPage(ThemeStore *theme, QObject *parent = nullptr);

    static QString title(Stepper s);
    static double minimum(Stepper s);
    static double maximum(Stepper s);
    static double resetValue(Stepper s) { return s == Scale ? 1.0 : 0.0; }
    // the value times 100 truncated towards zero, then " %"
    static QString label(double value);
    double valueOf(Stepper s) const;
    QStringList labels() const;
    Q_INVOKABLE QString titleOf(int stepper) const { return title(Stepper(stepper)); }

    // A step that would leave the range is ignored: false, nothing written.
    Q_INVOKABLE bool stepDown(int stepper);
    Q_INVOKABLE bool stepUp(int stepper);
    Q_INVOKABLE void reset(int stepper);

signals:
    void changed();

private:
    void apply(Stepper s, double value);
    QPointer<ThemeStore> m_theme;
};
