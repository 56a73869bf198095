#pragma once

#include "quillon/store/store.h"
#include "quillon/store/theme.h"
#include "quillon/util/async.h"
#include "quillon/util/clock.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/src_image.h"

#include <QColor>
#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QTime>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

class ColorScheme;
class MyLogger;

enum class MyThemeUseModel_e { Light, Night, followSystem, followTime };

class MyThemeUseModel_c {
public:
    static int toCode(MyThemeUseModel_e model);
    // Missing or outside 1..4: followSystem.
    static MyThemeUseModel_e fromCode(std::optional<qint64> code);
    static QString toName(MyThemeUseModel_e model);
};

enum class MyThemeWindowBackgroundStyle_e { None, Transparent, TransparentColor, Acrylic, Mica };

class MyThemeWindowBackgroundStyle_c {
public:
    static std::optional<MyThemeWindowBackgroundStyle_e> toEnum(std::optional<qint64> code);
    static int toCode(MyThemeWindowBackgroundStyle_e style);
    static QString toName(MyThemeWindowBackgroundStyle_e style);
};

// The window's margins as fractions of the window.
struct MyPadding_c {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;

    Json toJson() const;
    // Numbers are read as reals, whole ones included; anything else, or margins that
    // would leave no room for the view, give all four 0.
    static MyPadding_c fromJsonStr(const QString &text);
    bool operator==(const MyPadding_c &) const = default;
};

// The background pictures of the light or of the night set.
struct MyThemeBackgroundImg_c {
    std::optional<MySrcImage_c> img; // behind the main window
    std::optional<MySrcImage_c> musicWarpImg; // behind the now-playing page

    Json toJson() const;
    static MyThemeBackgroundImg_c fromJsonStr(const QString &text);
    bool isEmpty() const { return !img && !musicWarpImg; }
    bool operator==(const MyThemeBackgroundImg_c &o) const { return img == o.img && musicWarpImg == o.musicWarpImg; }
};

// The user's look: which theme is shown and how it follows the system or the clock,
// the window's background effect, margins, scale and background pictures. The theme
// store of the application derives from it, writes every change to its settings row
// and applies the window effect; calls inside this base reach those overrides.
class MyThemeStoreBase : public MyStore {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(MyThemeData_c themeData READ themeData NOTIFY themeChanged)
    Q_PROPERTY(MyTheme_c theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(bool isNight READ isNight NOTIFY themeChanged)
    Q_PROPERTY(int themeCode READ themeCode NOTIFY themeChanged)
    Q_PROPERTY(double windowScan READ windowScanValue NOTIFY viewChanged)
    Q_PROPERTY(double viewWidth READ viewWidth NOTIFY viewChanged)
    Q_PROPERTY(double viewHeight READ viewHeight NOTIFY viewChanged)
    Q_PROPERTY(double viewMinLine READ viewMinLine NOTIFY viewChanged)
    // the window's margins as fractions of its width (left, right) and height (top, bottom)
    Q_PROPERTY(double paddingTop READ paddingTop NOTIFY viewChanged)
    Q_PROPERTY(double paddingBottom READ paddingBottom NOTIFY viewChanged)
    Q_PROPERTY(double paddingLeft READ paddingLeft NOTIFY viewChanged)
    Q_PROPERTY(double paddingRight READ paddingRight NOTIFY viewChanged)
    Q_PROPERTY(QVariant imageForegroundColor READ imageForegroundColorOrNull NOTIFY imageForegroundColorChanged)
    // the window has a background of its own (an effect, or a picture), so panels let it through
    Q_PROPERTY(bool hasWindowBackground READ hasWindowBackground NOTIFY windowBackgroundChanged)
public:
    explicit MyThemeStoreBase(bool isLoadSettings = true, QObject *parent = nullptr);
    ~MyThemeStoreBase() override;

    // The theme store's logger ("ThemeStore").
    static const MyLogger &mylog();

    MyThemeIndex_e index = MyThemeIndex_e::None;
    QTime lightTime {7, 0}; // the day starts
    QTime nightTime {18, 0}; // the night starts
    MyThemeUseModel_e useModel = MyThemeUseModel_e::followSystem;
    MyThemeIndex_e lightIndex = MyThemeIndex_e::SimplicityLight;
    MyThemeIndex_e nightIndex = MyThemeIndex_e::tavrinNight;
    MyThemeBackgroundImg_c lightBackgroundImg;
    MyThemeBackgroundImg_c nightBackgroundImg;
    MyThemeWindowBackgroundStyle_e windowBackgroundStyle = MyThemeWindowBackgroundStyle_e::None;
    MyThemeWindowBackgroundStyle_e appliedWindowBackgroundStyle = MyThemeWindowBackgroundStyle_e::None;
    double windowScan = 1.0;
    MyPadding_c windowPadding;
    bool enableNightImageForegroundColor = true;
    QColor nightImageForegroundColor = myArgb(0x80000000);
    const bool isLoadSettings;

    // The registered store's theme record, or the base theme's before a store is registered.
    static const MyTheme_c &currentTheme();

    const MyThemeData_c &themeData() const { return m_themeData; }
    const MyTheme_c &theme() const { return m_themeData.extension(); }
    bool isNight() const { return MyThemeIndex_c::isNight(index); }
    bool isLight() const { return MyThemeIndex_c::isLight(index); }
    int themeCode() const { return MyThemeIndex_c::toCode(index); }
    double windowScanValue() const { return windowScan; }

    // Applies a theme: record, window effect, the application's theme, popups; rebuilds with the flag.
    virtual QCoro::Task<> setIndex(MyThemeIndex_e index, bool doForceUpdate);
    QCoro::Task<> useLight(bool doForceUpdate = true);
    QCoro::Task<> useNight(bool doForceUpdate = true);
    virtual QCoro::Task<> setUseModel(MyThemeUseModel_e model, bool doRebuild = true);
    // False, and nothing changes, for an index of the wrong kind.
    virtual bool setLightIndex(MyThemeIndex_e index);
    virtual bool setNightIndex(MyThemeIndex_e index);

    QCoro::Task<> followingSystem(bool doForceUpdate = true);
    void setFollowingSystem();
    void cancleFollowSystem();
    // Switches between the light and the night theme by the clock; the code of the switch, or none.
    QCoro::Task<std::optional<int>> followingTime(
        bool doForceUpdate = true, std::optional<int> notDoPoint = std::nullopt);
    void setFollowingTime();
    void cancleFollowTime();
    // The code of the follow-time switch made in the current period, if any.
    std::optional<int> lastFollowTimePoint() const { return m_lastPoint; }
    void setLastFollowTimePoint(std::optional<int> point);
    bool isFollowingTime() const { return m_followTimer.isActive(); }
    bool isFollowingSystem() const { return bool(m_systemConnection); }

    virtual QCoro::Task<> setWindowBackgroundStyle(MyThemeWindowBackgroundStyle_e style);
    QCoro::Task<> initWindowsBackgroundStyle(MyThemeWindowBackgroundStyle_e style);
    // Applies the applied window style to the window; the application's theme store does it.
    virtual QCoro::Task<> updateWindowBackgroundStyle();
    virtual QCoro::Task<> setWindowPadding(MyPadding_c padding, bool doRebuild = true);
    virtual QCoro::Task<> setWindowScan(double scale, bool doRebuild = true);
    virtual QCoro::Task<> setEnableNightImageForegroundColor(bool enable, bool doForceUpdate = true);

    double viewHeight() const;
    double viewWidth() const;
    double paddingTop() const { return windowPadding.top; }
    double paddingBottom() const { return windowPadding.bottom; }
    double paddingLeft() const { return windowPadding.left; }
    double paddingRight() const { return windowPadding.right; }
    double viewMinLine() const;
    std::optional<MySrcImage_c> getBackgroundImg() const;
    // a window effect, or none and a background picture of the current theme
    bool hasWindowBackground() const;
    std::optional<MySrcImage_c> getMusicWarpBackgroundImg() const;
    std::optional<QColor> imageForegroundColor() const;
    QVariant imageForegroundColorOrNull() const;

    // Where the system's dark preference comes from (the desktop's unless a test sets one).
    void setColorScheme(ColorScheme *scheme);

signals:
    void themeChanged();
    void viewChanged();
    void imageForegroundColorChanged();
    void windowBackgroundChanged();

protected:
    // The theme record alone, the current theme left as it is (the lyric process's look).
    void setThemeData(MyThemeData_c data);

private:
    void onFollowTimeTick();
    void viewSettingChanged(bool doRebuild);

    // The day or night period that a moment falls in: its switch code and its start.
    struct FollowPeriod {
        int point;
        bool day;
        QDateTime start;
    };
    FollowPeriod followPeriodAt(const QDateTime &now) const;

    MyThemeData_c m_themeData;
    ColorScheme *m_colorScheme = nullptr;
    QMetaObject::Connection m_systemConnection;
    ClockTimer m_followTimer;
    std::optional<int> m_lastPoint;
    QDateTime m_lastPointPeriod; // the start of the period in which m_lastPoint was made
    AliveToken m_alive;
};
