#pragma once

#include <QPoint>
#include <QSize>

#include <qcoro/qcorotask.h>

#include <optional>

// What the setting store asks of the views and the window above it. The application
// root installs them; one left empty means that part does not exist (yet), and the
// store skips what needs it.

// The window of this process (the main window, or the desktop lyric's window).
class ISettingWindowPort {
public:
    virtual ~ISettingWindowPort() = default;
    // The window's size; none while there is no window.
    virtual std::optional<QSize> windowSize() const = 0;
    virtual void moveWindow(QPoint topLeft) = 0;
    virtual void setFullScreen(bool on) = 0;
};

// The now-playing page.
class ISettingMusicWarpPort {
public:
    virtual ~ISettingMusicWarpPort() = default;
    // The page's adaptive layout is in its column form (a view narrower than high).
    virtual bool isColumnLayout() const = 0;
    // Shows the sub-page at once.
    virtual void setCurrentIndex(int index) = 0;
    // Loads the weather choice of the weather background; once per run, later calls wait for the first.
    virtual QCoro::Task<> loadWeatherChoice() = 0;
};

// The first-start agreement dialog. It cannot be dismissed by a tap outside.
class ISettingAgreementPort {
public:
    virtual ~ISettingAgreementPort() = default;
    struct Dialog {
        QString title;
        QString text;
        QString confirmText;
        QString cancelText;
        QString userAgreementLink; // the link texts, and the pages they open in the browser
        QString userAgreementUrl;
        QString privacyPolicyLink;
        QString privacyPolicyUrl;
    };
    // True when the user confirmed; false for every other way the dialog closed.
    virtual QCoro::Task<bool> askAgreement(Dialog dialog) = 0;
};
